// tObjectManager, the handle table: maps the handles of host and module objects to
// the module objects that stand for them, and owns those objects.
//
// Entries keep the order in which they were added (oldest first: lookups of a handle
// held twice find the oldest, and the table frees its objects in that order), and
// are indexed by handle and by object so that lookups stay fast with many entries.
// A blank's handle is a token that the table issues, not an address: 32 bits, never 0,
// unique among live entries, and not issued again until the counter wraps.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "boundary/internal_class.h"

enum tObjectKind : int32_t { okCall = 1, okConn = 2, okBlank = 3, okSession = 4 };

struct tObjectManagerItem {
  tObjectKind Kind;
  tPTHandle Handle;
  std::unique_ptr<tInternalClass> Obj;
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
    return item ? dynamic_cast<T*>(item->Obj.get()) : nullptr;
  }

  // Appends an entry; from then on the table owns obj. Handle 0 or an object that
  // is already in the table is refused (std::invalid_argument) and obj is not taken.
  tObjectManagerItem& AddEntry(tObjectKind kind, tPTHandle handle, tInternalClass* obj);
  // Removes the oldest entry with this handle without freeing its object.
  bool RemoveHandle(tPTHandle handle);
  // Removes the oldest entry with this handle and frees its object.
  bool ReleaseHandle(tPTHandle handle);
  // Removes the entry that holds obj, without freeing it.
  bool RemoveObject(const tInternalClass* obj);

  // A fresh handle for a blank that the module creates for the host.
  tPTHandle IssueBlankHandle();

  int Count() const { return int(FItems.size()); }

 private:
  using Items = std::list<tObjectManagerItem>;
  struct Indexed {
    uint64_t sequence;  // position in the order of adding, for oldest-first choice
    Items::iterator item;
  };

  Items::iterator OldestWithHandle(tPTHandle handle, const tObjectKind* kind);
  std::unique_ptr<tInternalClass> Unlink(Items::iterator it);

  Items FItems;  // oldest first
  std::unordered_multimap<tPTHandle, Indexed> FByHandle;
  std::unordered_map<const tInternalClass*, Indexed> FByObject;
  uint64_t FNextSequence = 0;
  tPTHandle FNextBlankHandle = 0x0B000001;
};

// The one handle table, created by PT_Initialize and freed by PT_Finalize.
extern tObjectManager* ObjectManager;
