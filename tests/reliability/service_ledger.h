// ServiceLedger: the tariff services of a module as the module itself saw the host's answers.
// A service counts as created when request 30 came back answered, with status 0, in the bytes
// the module copies back (an envelope length the host shortened leaves the preset status);
// its id is the one that the module read. A request 60 counts as the finish of the id it
// names when it came back the same way: the module sends it again while the host refuses it
// or does not answer, and never once the host took it. Requests 40, 50 and 60 count when the
// module sends them, so that a request the host brings about while it answers one of them
// comes after it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ServiceLedger {
 public:
  // A tariff request on its way to the host: the record as the module sent it.
  struct Outgoing {
    int32_t code = 0;
    std::vector<uint8_t> record;
  };

  // The request in an HCM_TARIFF_REQUEST block, counted when it is a 40, 50 or 60; none for
  // any other call-out, or for a block that does not hold a whole record.
  std::optional<Outgoing> Sent(uint32_t code, const void* block);
  // The host's answer to it: answered is the callback's result; block as the host left it
  // (nullptr: the callback raised).
  void Answered(const Outgoing& request, const void* block, bool answered);

  // Created ids that were not finished exactly as often as they were created, and finishes
  // or other requests naming an id never created or already finished: one line each. Empty:
  // every promise kept. hostMayRefuseForGood: the host may refuse every call-out from some
  // point on (it went away, or it is hostile), so an id whose open services each had a finish
  // refused is the host's to settle (the module logs it).
  std::vector<std::string> Faults(bool hostMayRefuseForGood = false) const;
  int Created() const { return FCreatedTotal; }
  void Clear() { *this = ServiceLedger(); }

 private:
  struct Entry {
    int created = 0;
    int finished = 0;
    int other = 0;         // 40 and 50
    int afterFinish = 0;   // 40 and 50 with every creation of the id finishing
    int finishesSent = 0;  // 60, taken or not
    // Creations of the id that began to finish: a 60 sent counts as a retry while a refused
    // one waits to be sent again (a host that makes up ids may give two services one id).
    int finishing = 0;
    int refusedToRetry = 0;
    int afterTaken = 0;    // 60 sent with every creation of the id already finished
  };
  static void CountOther(Entry& entry);
  std::map<int32_t, Entry> FServices;
  int FCreatedTotal = 0;
};
