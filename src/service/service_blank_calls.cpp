// The service blank and its calls: the dial addresses it offers the host for each party.
#include "boundary/param_block.h"
#include "proxies/call_info_record.h"
#include "proxies/rmt_call.h"
#include "proxies/rmt_dial_address_list.h"
#include "service/channel_texts.h"
#include "service/service_blank.h"
#include "support/string_list.h"
#include "support/text.h"

namespace {
constexpr int32_t kNoRoute = -2;
constexpr size_t kPhoneRoom = 32;

// A dial address for one phone: the phone in its three texts, cut to 32 characters.
tCallInfoRecord DialAddress(int32_t channel, int32_t routeA, int32_t routeB,
                            const std::string& phone) {
  tCallInfoRecord record{};
  record.channel = channel;
  record.routeA = routeA;
  record.routeB = routeB;
  WriteShortText(record.dialString, 0, phone, kPhoneRoom);
  WriteShortText(record.longText, 0, phone, kPhoneRoom);
  WriteShortText(record.shortText, 0, phone, kPhoneRoom);
  return record;
}

// Adds an address for each phone of the list in order; the first empty item ends it.
// Answers whether the list had a phone at all.
bool AddPhones(tRMTDialAddressList& list, const std::string& phones, int32_t channel,
               int32_t routeA, int32_t routeB) {
  StringList items;
  items.SetCommaText(Trim(phones));
  bool any = false;
  for (const std::string& item : items) {
    const std::string phone = Trim(item);
    if (phone.empty()) break;
    list.Add(DialAddress(channel, routeA, routeB, phone));
    any = true;
  }
  return any;
}
}  // namespace

tRMTDialAddressList* tServiceExMTF::GetDialAddressList(char letter) {
  tRMTDialAddressList* list = tRMTBlank::GetDialAddressList(letter);
  if (!list) return nullptr;
  list->Clear();
  if (letter == 'A') {
    AddPhones(*list, FLocalPhones, FNumLKA, kNoRoute, kNoRoute);
  } else if (letter == 'B') {
    int32_t routeA = kNoRoute, routeB = kNoRoute;
    if (tRMTCall* callA = PartyCall('A'); callA && callA->IsIncoming() != 0) {
      routeA = callA->GetValue0F();
      routeB = callA->GetValue10();
    }
    // Without a phone, a channel that dials by itself and is not incoming is dialled at its
    // own number.
    if (!AddPhones(*list, FDestPhones, FNumLKB, routeA, routeB) &&
        IsNotIncomingChannel(FNumLKB) && IsSelfDialChannel(FNumLKB))
      list->Add(DialAddress(FNumLKB, routeA, routeB, ChannelOwnNumber(FNumLKB)));
  }
  return list;
}
