// Proxy lookups of the handle table, one pattern for the three kinds.
#include "proxies/proxy_lookup.h"

#include <memory>

#include "boundary/object_manager.h"
#include "proxies/rmt_call.h"
#include "proxies/rmt_conn.h"
#include "proxies/rmt_session.h"

namespace {
template <typename T>
T* FindOrMake(tPTHandle handle, tObjectKind kind) {
  if (handle == 0 || !ObjectManager) return nullptr;
  if (T* found = ObjectManager->Find<T>(handle, kind)) return found;
  // The unique_ptr owns the proxy until AddEntry has returned, so an exception there deletes it;
  // release then gives up ownership, and the caller gets a pointer it must not delete, because the
  // table's entry refers to the same object.
  auto proxy = std::make_unique<T>(handle);
  ObjectManager->AddEntry(kind, handle, proxy.get());
  return proxy.release();
}
}  // namespace

tRMTCall* CallProxy(tPTHandle handle) { return FindOrMake<tRMTCall>(handle, okCall); }
tRMTSession* SessionProxy(tPTHandle handle) { return FindOrMake<tRMTSession>(handle, okSession); }
tRMTConn* ConnProxy(tPTHandle handle) { return FindOrMake<tRMTConn>(handle, okConn); }
