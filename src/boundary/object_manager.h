// tObjectManager, the handle table: maps the handles of host and module objects to
// the module objects that stand for them, and owns those objects.
//
// Entries keep the order in which they were added (oldest first: lookups of a handle
// held twice find the oldest, and the table frees its objects in that order), and
// are indexed by handle and by object so that lookups stay fast with many entries.
// A blank's handle is a token that the table issues, not the blank's address: 32 bits, never 0,
// unique among live entries. The host's own handles are the addresses of its objects in the
// same process, so the tokens are addresses inside a range of address space that the module
// reserves for them when it first issues one and holds while it is loaded (support/
// address_space.h): no live object of the host can have one of them. They run through the
// range in turn, module-wide, so a token comes again only after kBlankHandleRange more blanks.
//
// Destroying while module code runs. The host may destroy any object while the module is
// calling it out, or while a module window runs its own modal loop, and the module code
// below that call still works on the object. So: while any module code is on the stack
// that can re-enter the host (a dispatch of PT_ProcessMessage, a call-out, a modal dialog
// or list of the module's windows, a window event handler that drives a blank), each
// holding a tReentrantScope, destroying an object unlists it at once (its handle answers
// PTE_NO_OBJECT from then on, IsDestroyed() is true) and frees it when the outermost scope
// closes. The memory stays valid for the code still running on it; code that goes on
// after a call-out checks IsDestroyed() before it sends anything more for the object, and
// never keeps a proxy pointer beyond the message that looked it up. PT_Initialize and
// PT_Finalize are refused (PTE_ERROR) while a scope is open, so the table is never freed
// under a caller.
//
// The destroy message holds a scope of its own, as every dispatch does. A destroyed object
// ends inside its destroy, whatever module code is below it: its farewell messages (a blank's
// last input, the finish of its open tariff services) reach the host before the destroy
// returns, and from then on it is destroyed. One destroyed with only that scope open is freed
// as the message returns, as one freed at once (a session's release still goes out); one
// destroyed under other module code is freed only after the host's destroy has returned, and
// stays destroyed while it is freed, so nothing of its own reaches the host any more.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "boundary/internal_class.h"

enum tObjectKind : int32_t { okCall = 1, okConn = 2, okBlank = 3, okSession = 4 };

struct tObjectManagerItem {
  tObjectKind Kind;
  tPTHandle Handle;
  std::unique_ptr<tInternalClass> Obj;
  // The last typed lookup's cast of Obj, so that a message does not pay for a dynamic_cast
  // each time it names its blank.
  const std::type_info* CastType = nullptr;
  void* Cast = nullptr;
};

class tObjectManager {
 public:
  tObjectManager() = default;
  // Frees every entry and its object, oldest first; an error while freeing one does
  // not stop the others.
  ~tObjectManager();
  tObjectManager(const tObjectManager&) = delete;
  tObjectManager& operator=(const tObjectManager&) = delete;

  // The oldest entry with this handle, whatever its kind; nullptr for handle 0 or
  // none. index receives its position (-1 when none); asking for it costs a scan.
  tObjectManagerItem* FindItem(tPTHandle handle, int* index = nullptr);
  tInternalClass* FindObject(tPTHandle handle);
  // The oldest entry with this handle and kind: what every typed lookup uses, so that
  // a handle that the host chose never yields an object of another kind.
  tObjectManagerItem* FindItem(tPTHandle handle, tObjectKind kind);
  template <typename T>
  T* Find(tPTHandle handle, tObjectKind kind) {
    tObjectManagerItem* item = FindItem(handle, kind);
    if (!item) return nullptr;
    if (item->CastType != &typeid(T)) {
      item->Cast = dynamic_cast<T*>(item->Obj.get());
      item->CastType = &typeid(T);
    }
    return static_cast<T*>(item->Cast);
  }

  // Appends an entry; from then on the table owns obj. Handle 0 or an object that
  // is already in the table is refused (std::invalid_argument) and obj is not taken.
  tObjectManagerItem& AddEntry(tObjectKind kind, tPTHandle handle, tInternalClass* obj);
  // Removes the oldest entry with this handle without freeing its object.
  bool RemoveHandle(tPTHandle handle);
  // Removes the oldest entry with this handle and frees its object: at once when no
  // reentrant scope is open, otherwise it ends now and is freed when the outermost one closes.
  bool ReleaseHandle(tPTHandle handle);
  // Removes the entry that holds obj, without freeing it.
  bool RemoveObject(const tInternalClass* obj);

  // A fresh handle for a blank that the module creates for the host; std::runtime_error when
  // no address space can be reserved for the tokens.
  tPTHandle IssueBlankHandle();
  // How many tokens the reserved range holds (one per byte of it).
  static constexpr size_t kBlankHandleRange = size_t(16) << 20;
  // The reserved range's first token, once one was issued (0 before).
  static uintptr_t BlankHandleBase();

  int Count() const { return int(FItems.size()); }
  // The listed handles, oldest first (a handle listed twice, twice).
  std::vector<tPTHandle> Handles() const;
  // Objects destroyed while a reentrant scope was open, waiting to be freed.
  int DeferredCount() const { return int(FDeferred.size()); }
  // Frees the objects whose free was deferred (the outermost scope calls it).
  void FreeDeferred();
  // Ends the life of every listed object, oldest first, without freeing any (PT_Finalize,
  // while the host can still be told). The caller holds a reentrant scope.
  void EndAll();

 private:
  using Items = std::list<tObjectManagerItem>;
  struct Indexed {
    uint64_t sequence;  // position in the order of adding, for oldest-first choice
    Items::iterator item;
  };

  Items::iterator OldestWithHandle(tPTHandle handle, const tObjectKind* kind);
  std::unique_ptr<tInternalClass> Unlink(Items::iterator it);
  // Ends and frees obj; one still marked destroyed stays so (see above).
  static void Free(std::unique_ptr<tInternalClass> obj);

  Items FItems;  // oldest first
  std::unordered_multimap<tPTHandle, Indexed> FByHandle;
  std::unordered_map<const tInternalClass*, Indexed> FByObject;
  uint64_t FNextSequence = 0;
  struct Deferred {
    std::unique_ptr<tInternalClass> obj;
    // Its free comes after the host's destroy returned: it ends as destroyed.
    bool outlivesDestroy;
  };
  std::vector<Deferred> FDeferred;
  bool FFreeingDeferred = false;
  // The last typed lookup's answer: a host sends message after message about the same
  // blank. Adding an entry cannot change the oldest entry of a handle; removing one clears it.
  tPTHandle FLastHandle = 0;
  tObjectKind FLastKind = okCall;
  tObjectManagerItem* FLastItem = nullptr;
};

// The one handle table, created by PT_Initialize and freed by PT_Finalize.
extern tObjectManager* ObjectManager;

// Marks module code that can re-enter the host (see the rule above). Scopes nest; the
// outermost one to close frees what was destroyed meanwhile.
class tReentrantScope {
 public:
  tReentrantScope() { ++FDepth; }
  // Every message passes here: inline, and the free only when something waits for it.
  ~tReentrantScope() {
    if (--FDepth == 0 && ObjectManager && ObjectManager->DeferredCount() > 0)
      ObjectManager->FreeDeferred();
  }
  tReentrantScope(const tReentrantScope&) = delete;
  tReentrantScope& operator=(const tReentrantScope&) = delete;

  // How many scopes are open now.
  static int Depth() { return FDepth; }

 private:
  static inline int FDepth = 0;
};

