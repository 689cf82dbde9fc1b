// BlankStore: the host's record of every blank in its database: the record handle the host
// gave it, its blank id and payment type, its stored text, its order number and time and its
// status. A new order draws its order number and record first; creating its blank records
// the text the module was given; each save replaces it with the text the module gave back,
// and the order number, time and status are read from it. A record holds one order for
// good: it is never replaced by another, and only its own blank's saves change it.
//
// Workstations sharing the database claim the orders they work: a claim names one
// workstation and lasts until its expiry (seconds since 1970, from the caller's clock).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database.h"
#include "protocol/blank_status.h"

class BlankStore {
 public:
  // Who claims an order: the workstation's name as the operator reads it (Windows-1251, as
  // every text of the store), and the instance of the program that runs it, an id the program
  // draws at random when it starts: two programs started with one name are two claimants.
  struct Claimant {
    std::string name;
    std::string instance;
    bool operator==(const Claimant&) const = default;
  };
  struct Blank {
    int64_t recordHandle = 0;
    int64_t blankId = -1;
    int32_t paymentType = 0;
    std::string storedText;
    int32_t orderNo = -1;
    double orderTime = 0;
    int32_t status = 0;
    int saves = 0;             // how many times the module's text was written back
    bool created = true;       // false: a drawn record of an earlier build, never created
    Claimant claimedBy;        // who claimed the order last; an empty name: none
    int64_t claimedUntil = 0;  // when that claim expires, seconds since 1970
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
  // firstRecord), in one transaction that holds the write lock: programs sharing the database
  // never draw the same, and a number is drawn once. The blank id is the database's index
  // above the order number. Nothing is stored until the module created the order's blank
  // (Created): a host that stops before leaves a number never used, no record. DatabaseError
  // when the numbers are used up.
  DrawnOrder DrawOrder(int32_t firstOrderNo, int64_t firstRecord, int64_t databaseIndex);

  // The module created a blank for the record from the stored text. Order number and time
  // come from the text when it has them. A drawn record or a new one takes the blank; the
  // record's own blank created again (a stored order opened) leaves it as it is; a record
  // of another blank is refused with DatabaseError, unchanged.
  void Created(int64_t recordHandle, int64_t blankId, int32_t paymentType,
               const std::string& storedText, int32_t orderNo, double orderTime);
  // The module saved the blank of the record as text; false when the store has no such
  // record or it holds another blank.
  bool Saved(int64_t recordHandle, int64_t blankId, const std::string& storedText);

  // Claims the record for the claimant until now + leaseSeconds: true when the claimant holds
  // it now, because nobody did, the claim it had expired (expiresAt <= now), or it was the
  // claimant's own (renewed). A claim another holds is left as it is (also one of another
  // program of the same name), and a record the store does not have is never claimed. One
  // statement decides, so that of claimants claiming the same record at once exactly one wins.
  bool Claim(int64_t recordHandle, const Claimant& claimant, int64_t nowSeconds,
             int64_t leaseSeconds);
  // Gives up the claimant's claim of the record; another's is left as it is. True when
  // there was one to give up.
  bool Release(int64_t recordHandle, const Claimant& claimant);
  struct Claimed {
    Claimant claimant;
    int64_t expiresAt = 0;
  };
  // The record's claim as it was last made, expired or not; nothing when it has none.
  std::optional<Claimed> ClaimOf(int64_t recordHandle);

  // Blanks with their claims.
  std::optional<Blank> Find(int64_t recordHandle);
  std::vector<Blank> All();
  // The created blanks of the payment type whose stored status is neither archived nor
  // annulled: read through an index of open orders, so that the store's history costs
  // nothing here.
  std::vector<Blank> OpenOrders(int32_t paymentType);
  static constexpr int32_t kArchived = bsArchived, kAnnulled = bsAnnulled;

 private:
  std::shared_ptr<Database> FDb;
};
