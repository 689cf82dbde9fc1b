// BlankStore: the host's record of every blank in its database: the record handle the host
// gave it, its blank id and payment type, its stored text, its order number and time and its
// status. A new order draws its order number and record first; creating its blank records
// the text the module was given; each save replaces it with the text the module gave back,
// and the order number, time and status are read from it. A record holds one order for
// good: it is never replaced by another, and only its own blank's saves change it.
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
    int saves = 0;        // how many times the module's text was written back
    bool created = true;  // false while the record only holds a drawn order number
  };

  explicit BlankStore(std::shared_ptr<Database> database) : FDb(std::move(database)) {}
  void Attach(std::shared_ptr<Database> database) { FDb = std::move(database); }
  Database& Db() { return *FDb; }

  // An order drawn for a new blank: its record, order number and the blank id made of them.
  struct DrawnOrder {
    int64_t recordHandle = 0;
    int32_t orderNo = 0;
    int64_t blankId = 0;
  };
  // Draws the next order number (at least firstOrderNo) and the next record handle (at least
  // firstRecord) and keeps them in a record of their own, in one transaction that holds the
  // write lock: programs sharing the file never draw the same. The blank id is the
  // database's index above the order number. DatabaseError when the numbers are used up.
  DrawnOrder DrawOrder(int32_t firstOrderNo, int64_t firstRecord, int64_t databaseIndex,
                       int32_t paymentType, double orderTime);

  // The module created a blank for the record from the stored text. Order number and time
  // come from the text when it has them. A drawn record or a new one takes the blank; the
  // record's own blank created again (a stored order opened) leaves it as it is; a record
  // of another blank is refused with DatabaseError, unchanged.
  void Created(int64_t recordHandle, int64_t blankId, int32_t paymentType,
               const std::string& storedText, int32_t orderNo, double orderTime);
  // The module saved the blank of the record as text; false when the store has no such
  // record or it holds another blank.
  bool Saved(int64_t recordHandle, int64_t blankId, const std::string& storedText);

  std::optional<Blank> Find(int64_t recordHandle);
  std::vector<Blank> All();
  // The created blanks of the payment type whose stored status is neither archived nor
  // annulled: read through an index of open orders, so that the store's history costs
  // nothing here.
  std::vector<Blank> OpenOrders(int32_t paymentType);
  static constexpr int32_t kArchived = 5, kAnnulled = 6;

 private:
  std::shared_ptr<Database> FDb;
};
