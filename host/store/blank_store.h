// BlankStore: the host's record of every blank in its database: the record handle the host
// gave it, its blank id and payment type, its stored text, its order number and time and its
// status. Creating a blank records the text the module was given; each save replaces it with
// the text the module gave back, and the order number, time and status are read from it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database.h"

class BlankStore {
 public:
  struct Blank {
    int64_t recordHandle = 0;
    int64_t blankId = -1;
    int32_t paymentType = 0;
    std::string storedText;
    int32_t orderNo = -1;
    double orderTime = 0;
    int32_t status = 0;
    int saves = 0;  // how many times the module's text was written back
  };

  explicit BlankStore(std::shared_ptr<Database> database) : FDb(std::move(database)) {}
  void Attach(std::shared_ptr<Database> database) { FDb = std::move(database); }
  Database& Db() { return *FDb; }

  // The module created a blank for the record from the stored text (a record created again
  // starts anew). Order number and time come from the text when it has them.
  void Created(int64_t recordHandle, int64_t blankId, int32_t paymentType,
               const std::string& storedText, int32_t orderNo, double orderTime);
  // The module saved the record's blank as text; false when the store has no such record.
  bool Saved(int64_t recordHandle, const std::string& storedText);

  std::optional<Blank> Find(int64_t recordHandle);
  // The next order number no blank of the store has, at least first; DatabaseError when the
  // numbers are used up.
  int32_t NextOrderNo(int32_t first);
  std::vector<Blank> All();

 private:
  std::shared_ptr<Database> FDb;
};
