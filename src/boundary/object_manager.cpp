// Handle table: ordered entries with indexes by handle and by object.
#include "boundary/object_manager.h"

#include <stdexcept>

#include "support/address_space.h"

tObjectManager* ObjectManager = nullptr;

namespace {
// The tokens' range, reserved on first use and given back when the module is unloaded.
class BlankHandleRange {
 public:
  ~BlankHandleRange() { ReleaseAddressSpace(FBase, tObjectManager::kBlankHandleRange); }
  uintptr_t Base() const { return FBase; }
  // The next token in turn; the range is reserved the first time.
  tPTHandle Next() {
    if (!FBase) FBase = ReserveAddressSpace(tObjectManager::kBlankHandleRange);
    if (!FBase) throw std::runtime_error("no address space for blank handles");
    const uintptr_t token = FBase + FNext;
    FNext = (FNext + 1) % tObjectManager::kBlankHandleRange;
    return tPTHandle(token);
  }

 private:
  uintptr_t FBase = 0;
  size_t FNext = 0;
};

BlankHandleRange& blankHandles() {
  static BlankHandleRange range;
  return range;
}
}  // namespace


tInternalClass::~tInternalClass() {
  // By identity, not by FHandle: a blank's FHandle is the host's handle of its record,
  // which may equal the handle of some proxy in the table.
  if (ObjectManager) ObjectManager->RemoveObject(this);
}

tObjectManager::~tObjectManager() {
  // A destructor may call out, and the host may destroy another object meanwhile: that
  // one joins the deferred list, which is emptied last.
  while (!FItems.empty()) Free(Unlink(FItems.begin()));
  FreeDeferred();
}

void tObjectManager::Free(std::unique_ptr<tInternalClass> obj) {
  if (!obj->IsDestroyed()) obj->SetLifeStage(tInternalClass::tLifeStage::Freeing);
  try {
    obj->EndLife();
  } catch (...) {
  }
  try {
    obj.reset();
  } catch (...) {
  }
}

std::vector<tPTHandle> tObjectManager::Handles() const {
  std::vector<tPTHandle> handles;
  handles.reserve(FItems.size());
  for (const tObjectManagerItem& item : FItems) handles.push_back(item.Handle);
  return handles;
}

void tObjectManager::EndAll() {
  // The host may destroy objects while one ends: they leave the list, but the caller's scope
  // keeps them until it closes, so a copy of who is listed now stays valid to walk.
  std::vector<tInternalClass*> listed;
  for (const tObjectManagerItem& item : FItems) listed.push_back(item.Obj.get());
  for (tInternalClass* obj : listed) {
    try {
      obj->EndLife();
    } catch (...) {
    }
  }
}

void tObjectManager::FreeDeferred() {
  // A destructor that calls out closes a scope of its own: no second loop inside this one.
  if (FFreeingDeferred) return;
  FFreeingDeferred = true;
  while (!FDeferred.empty()) {
    Deferred next = std::move(FDeferred.front());
    FDeferred.erase(FDeferred.begin());
    if (!next.outlivesDestroy) next.obj->SetLifeStage(tInternalClass::tLifeStage::Freeing);
    Free(std::move(next.obj));
  }
  FFreeingDeferred = false;
}

tObjectManager::Items::iterator tObjectManager::OldestWithHandle(tPTHandle handle,
                                                                 const tObjectKind* kind) {
  if (handle == 0) return FItems.end();
  auto [first, last] = FByHandle.equal_range(handle);
  Items::iterator best = FItems.end();
  uint64_t bestSequence = UINT64_MAX;
  for (auto it = first; it != last; ++it) {
    if (kind && it->second.item->Kind != *kind) continue;
    if (it->second.sequence < bestSequence) {
      bestSequence = it->second.sequence;
      best = it->second.item;
    }
  }
  return best;
}

tObjectManagerItem* tObjectManager::FindItem(tPTHandle handle, int* index) {
  auto it = OldestWithHandle(handle, nullptr);
  if (index) *index = it == FItems.end() ? -1 : int(std::distance(FItems.begin(), it));
  return it == FItems.end() ? nullptr : &*it;
}

tInternalClass* tObjectManager::FindObject(tPTHandle handle) {
  tObjectManagerItem* item = FindItem(handle);
  return item ? item->Obj.get() : nullptr;
}

tObjectManagerItem* tObjectManager::FindItem(tPTHandle handle, tObjectKind kind) {
  if (FLastItem && handle == FLastHandle && kind == FLastKind) return FLastItem;
  auto it = OldestWithHandle(handle, &kind);
  if (it == FItems.end()) return nullptr;
  FLastHandle = handle;
  FLastKind = kind;
  FLastItem = &*it;
  return FLastItem;
}

tObjectManagerItem& tObjectManager::AddEntry(tObjectKind kind, tPTHandle handle,
                                             tInternalClass* obj) {
  if (handle == 0) throw std::invalid_argument("handle 0 is never stored");
  if (!obj || FByObject.count(obj)) throw std::invalid_argument("object already in the table");
  FItems.push_back(tObjectManagerItem{kind, handle, std::unique_ptr<tInternalClass>(obj)});
  const Indexed indexed{FNextSequence++, std::prev(FItems.end())};
  FByHandle.emplace(handle, indexed);
  FByObject.emplace(obj, indexed);
  return FItems.back();
}

std::unique_ptr<tInternalClass> tObjectManager::Unlink(Items::iterator it) {
  FLastItem = nullptr;
  auto [first, last] = FByHandle.equal_range(it->Handle);
  for (auto h = first; h != last; ++h) {
    if (h->second.item == it) {
      FByHandle.erase(h);
      break;
    }
  }
  FByObject.erase(it->Obj.get());
  std::unique_ptr<tInternalClass> obj = std::move(it->Obj);
  FItems.erase(it);
  return obj;
}

bool tObjectManager::RemoveHandle(tPTHandle handle) {
  auto it = OldestWithHandle(handle, nullptr);
  if (it == FItems.end()) return false;
  (void)Unlink(it).release();  // the object lives on; its owner is whoever freed it
  return true;
}

bool tObjectManager::ReleaseHandle(tPTHandle handle) {
  auto it = OldestWithHandle(handle, nullptr);
  if (it == FItems.end()) return false;
  std::unique_ptr<tInternalClass> obj = Unlink(it);
  if (const int depth = tReentrantScope::Depth(); depth > 0) {
    // It ends inside the destroy, while it may still tell the host (its window let go, its
    // open tariff services finished), and is destroyed from then on. Freed when the outermost
    // scope closes: as the destroy returns when its own scope is the only one open,
    // otherwise only after it returned.
    obj->SetLifeStage(tInternalClass::tLifeStage::Freeing);
    try {
      obj->EndLife();
    } catch (...) {
    }
    obj->SetLifeStage(tInternalClass::tLifeStage::Destroyed);
    FDeferred.push_back(Deferred{std::move(obj), depth > 1});
  } else {
    Free(std::move(obj));
  }
  return true;
}

bool tObjectManager::RemoveObject(const tInternalClass* obj) {
  auto found = FByObject.find(obj);
  if (found == FByObject.end()) return false;
  (void)Unlink(found->second.item).release();
  return true;
}

tPTHandle tObjectManager::IssueBlankHandle() {
  // A live entry keeps its token: the next free one in turn (a handle the host chose that
  // equals a token is skipped too, though no object of the host can have it).
  for (size_t tried = 0; tried < kBlankHandleRange; ++tried) {
    const tPTHandle candidate = blankHandles().Next();
    if (FByHandle.count(candidate) == 0) return candidate;
  }
  throw std::runtime_error("every blank handle is in use");
}

uintptr_t tObjectManager::BlankHandleBase() { return blankHandles().Base(); }
