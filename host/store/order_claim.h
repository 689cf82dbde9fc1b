// OrderClaim: what an order's marks and talk come to, as the requests of its services tell it.
// The module reports each service's part: a later service of the same party and the same
// blank reports only what the blank's earlier finished services did not charge, while a blank
// made anew for the order (the order taken up again, after its host stopped) reports the whole
// order again, and two services of one order at once (its two parties) may both carry its
// marks. So the claims of services one after another add up, and the claims of services that
// tell the same order apart from each other are the larger of each mark's count and of the
// talk: the order is charged once for what the widest of them says.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct OrderClaim {
  std::map<std::string, int64_t> marks;  // each mark and how many times it is ordered
  int64_t talk = 0;                      // the talk's price

  // A comma list of notes (each occurrence of a mark counted) and the talk's price.
  static OrderClaim Of(std::string_view notes, int64_t talk);
  // The marks as a comma list, each as many times as it counts (as Of reads them back).
  std::string MarksText() const;
  // The claim of a service that followed this one's services.
  void Add(const OrderClaim& later);
  // Another account of the same order: each mark as often as the larger count, the larger talk.
  void Widen(const OrderClaim& other);
};
