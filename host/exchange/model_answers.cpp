// Answers of the exchange model, message by message. The host writes texts no longer
// than the room the module gave, and never outside the block.
#include "exchange/model_answers.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "protocol/message_codes.h"
#include "protocol/result_codes.h"

namespace {
// Answers the module's messages from the exchange model. AnswerFromModel takes the object's kind
// from the high half of the code, finds the object by its handle and passes both to the function
// for that kind; other codes go to AnswerGlobal. Each function reads the question from the block,
// then writes the answer into the same block or notes in the model what the module did. The bool
// result says whether the message was answered, and rc, which starts as PTE_OK, gives the reason
// where a function sets one.
constexpr int64_t kFindChannelsArray = 155;

// Cuts text to the room the module announced; SetText cuts it to the field as well.
void PutText(BlockView& b, const char* field, const std::string& text, int64_t room) {
  // The clamp comes before the cast because a negative room would turn into a huge size. Room 5
  // cuts an 8-byte text to 5 bytes, and room -1 gives an empty text.
  b.SetText(field, std::string_view(text).substr(
                       0, size_t(std::clamp<int64_t>(room, 0, int64_t(text.size())))));
}

// The host's blank store: the record of the blank the message names.
bool AnswerBlank(ExchangeModel::BlankRecord& r, uint32_t code, BlockView& b, int32_t& rc) {
  switch (code) {
    case HCM_BLANK_GET_ORDER_NO:
      b.SetInt("orderNo", r.orderNo);
      return true;
    case HCM_BLANK_GET_ORDER_TIME:
      b.SetDouble("orderTime", r.orderTime);
      return true;
    case HCM_BLANK_GET_DATETIME:
      b.SetDouble("dateTime", r.dateTime);
      return true;
    case HCM_BLANK_GET_ID:
      b.SetInt("blankId", r.blankId);
      return true;
    case HCM_BLANK_GET_DATA: {
      const auto area = b.Bytes("data");
      // Data longer than the area is cut; dataSize reports the bytes really copied, so 300 bytes
      // into an area of 200 report 200.
      const size_t n = std::min(r.data.size(), area.size());
      std::memcpy(area.data(), r.data.data(), n);
      b.SetInt("dataSize", int64_t(n));
      return true;
    }
    case HCM_BLANK_SHOW_MESSAGE:
      r.shownMessages.push_back(b.Text("text"));
      return true;
    case HCM_BLANK_GET_CALL: {
      // A party without a call is answered with 0, and the message still counts as answered.
      auto it = r.calls.find(char(b.Int("letter")));
      b.SetInt("call", it == r.calls.end() ? 0 : it->second);
      return true;
    }
    case HCM_BLANK_GET_CONN:
      b.SetInt("conn", r.connection);
      return true;
    case HCM_BLANK_GET_TAR_ERROR:
      b.SetInt("tarError", r.tarError);
      return true;
    case HCM_BLANK_GET_INPUT_ZONE:
      b.SetInt("zone", r.inputZone);
      return true;
    case HCM_BLANK_GET_CALLER_NUMBER:
      PutText(b, "text", r.callerNumber, b.Int("room"));
      return true;
    case HCM_BLANK_DUPLICATE:
      // The request is noted even when no duplicate was set up; the handle is then 0 and the
      // result false.
      r.operations.push_back("duplicate");
      b.SetInt("blank", r.duplicate);
      return r.duplicate != 0;
    case HCM_BLANK_NOTIFY:
      // This and the four operations below only add a word to the record's list, in the order they
      // came; the record's other fields stay as they are.
      r.operations.push_back("notify");
      return true;
    case HCM_BLANK_ARCHIVE:
      r.operations.push_back("archive");
      return true;
    case HCM_BLANK_ANNUL:
      r.operations.push_back("annul");
      return true;
    case HCM_BLANK_POSTPONE:
      r.operations.push_back("postpone");
      return true;
    case HCM_BLANK_EXECUTE:
      r.operations.push_back("execute");
      return true;
    default:
      rc = PTE_NOT_HANDLED;
      return false;
  }
}

// The model is passed beside the session because attaching a call and finding channels reach into
// the calls and the routes.
bool AnswerSession(ExchangeModel& m, ExchangeModel::Session& s, uint32_t code, BlockView& b,
                   int32_t& rc) {
  switch (code) {
    case HCM_SESSION_RELEASE:
      s.released = true;
      return true;
    case HCM_SESSION_GET_CALL:
      b.SetInt("call", s.currentCall);
      return true;
    case HCM_SESSION_GET_SELECTED_CALL:
      b.SetInt("call", s.selectedCall);
      return true;
    case HCM_SESSION_TAKE_CALL:
      // Only noted: currentCall and selectedCall stay as they were.
      s.takenCalls.push_back(tPTHandle(b.Int("call")));
      return true;
    case HCM_SESSION_ENTER:
      ++s.enterCount;
      return true;
    case HCM_SESSION_LEAVE:
      ++s.leaveCount;
      return true;
    case HCM_SESSION_RETURN_TO_QUEUE:
      ++s.returnedToQueue;
      return true;
    case HCM_SESSION_ATTACH_CALL: {
      const auto call = tPTHandle(b.Int("call"));
      const char letter = char(b.Int("letter"));
      s.attachedCalls.emplace_back(call, letter);
      // The letter goes to the call as well, so that HCM_CALL_GET_LETTER answers with it; an
      // unknown call is still noted in the session.
      if (ExchangeModel::Call* c = m.FindCall(call)) c->letter = letter;
      return true;
    }
    case HCM_SESSION_FIND_CHANNELS: {
      // The channels are written through the block's own field, not through this offset, so a
      // message that gives another offset is refused before anything is written.
      if (b.Int("channelOffset") != kFindChannelsArray) {
        rc = PTE_ERROR;
        return false;
      }
      const std::string phone = b.Text("phone");
      // On the way in channelCount is the module's room, on the way out the number written, so it
      // must be read before it is set below. Room 10 in an array of 8 counts as 8.
      const int64_t room =
          std::clamp<int64_t>(b.Int("channelCount"), 0, int64_t(b.Elements("channels")));
      const ExchangeModel::Route* route = m.RouteOf(phone);
      size_t n = 0;
      // A phone without a route is no failure: it gets no channels and its own text back.
      if (route) {
        n = std::min<size_t>(route->channels.size(), size_t(room));
        for (size_t i = 0; i < n; ++i) b.SetAt("channels", i, route->channels[i]);
      }
      b.SetInt("channelCount", int64_t(n));
      b.SetText("phoneText", route && !route->phoneText.empty() ? route->phoneText : phone);
      return true;
    }
    default:
      rc = PTE_NOT_HANDLED;
      return false;
  }
}

bool AnswerCall(ExchangeModel::Call& c, uint32_t code, BlockView& b, int32_t& rc) {
  switch (code) {
    case HCM_CALL_GET_STATE:
      b.SetInt("value", c.state);
      return true;
    case HCM_CALL_GET_LINK_STATE:
      b.SetInt("value", c.linkState);
      return true;
    case HCM_CALL_GET_RETURN_FLAG:
      b.SetInt("value", c.returnFlag);
      return true;
    case HCM_CALL_GET_LETTER:
      // Without the cast, a letter above 127 would go out as a negative number where char is
      // signed.
      b.SetInt("letter", uint8_t(c.letter));
      return true;
    case HCM_CALL_GET_VALUE_0B:
      b.SetInt("value", c.value0B);
      return true;
    case HCM_CALL_GET_TIME:
      b.SetDouble("time", c.time);
      return true;
    case HCM_CALL_GET_CHANNEL:
      // A call that waits for a channel answers -1 here.
      b.SetInt("value", c.channel);
      return true;
    case HCM_CALL_GET_DIAL_TEXT:
      PutText(b, "text", c.dialText, b.Int("room"));
      return true;
    case HCM_CALL_GET_VALUE_0F:
      b.SetInt("value", c.value0F);
      return true;
    case HCM_CALL_GET_VALUE_10:
      b.SetInt("value", c.value10);
      return true;
    case HCM_CALL_GET_VALUE_13:
      b.SetInt("value", c.value13);
      return true;
    case HCM_CALL_SET_VALUE_14:
      // Stored as an optional, so a value of 0 set by the module differs from one never set.
      c.value14 = int32_t(b.Int("value"));
      return true;
    case HCM_CALL_GET_DIAL_ADDRESS:
      // The flag tells the module whether the record counts; when it is 1 the record's bytes are
      // left as they came.
      b.SetInt("empty", c.dialAddress ? 0 : 1);
      if (c.dialAddress)
        std::memcpy(b.Bytes("record").data(), &*c.dialAddress, sizeof(tCallInfoRecord));
      return true;
    case HCM_CALL_SET_DIAL_ADDRESS:
      if (b.Int("empty") != 0) {
        c.dialAddress.reset();
      } else {
        tCallInfoRecord record;
        // Copied by bytes, which needs no alignment in the block and leaves the call a record of
        // its own.
        std::memcpy(&record, b.Bytes("record").data(), sizeof record);
        c.dialAddress = record;
      }
      return true;
    case HCM_CALL_SET_FLAG_18:
      c.flag18 = int32_t(b.Int("value"));
      return true;
    case HCM_CALL_IS_INCOMING:
      b.SetInt("value", c.incoming);
      return true;
    case HCM_CALL_SET_VALUE_1C:
      c.value1C = int32_t(b.Int("value"));
      return true;
    case HCM_CALL_SET_FLAG_1D:
      c.flag1D = int32_t(b.Int("value"));
      return true;
    case HCM_CALL_DISCONNECT:
      c.disconnected = true;
      return true;
    case HCM_CALL_ACTION_1F:
      ++c.action1F;
      // A call on its line is cleared from it and waits to be dialled again (as a forced
      // auto-dial re-points it); one that has ended keeps the line it had, for its record.
      if (c.state == ExchangeModel::kCallOnChannel) {
        // The line must be saved before it is cleared. A call on channel 3 ends with lastChannel 3
        // and channel -1, and ChannelInUse no longer counts it for 3.
        c.lastChannel = c.channel;
        c.channel = -1;
        c.state = ExchangeModel::kCallWaiting;
        c.linkState = ExchangeModel::kLinkIdle;
      }
      return true;
    case HCM_CALL_GET_TEXT_22:
      PutText(b, "text", c.text22, b.Int("room"));
      return true;
    case HCM_CALL_GET_VALUE_23:
      b.SetInt("value", c.value23);
      return true;
    case HCM_CALL_GET_CALLER_NUMBER:
      PutText(b, "text", c.callerNumber, b.Int("room"));
      return true;
    case HCM_CALL_GET_TARIFF_DATA:
      // Absent values are reported as not handled rather than as zeros, which the module could
      // take for real ones.
      if (!c.tariffData) {
        rc = PTE_NOT_HANDLED;
        return false;
      }
      b.SetInt("a", c.tariffData->a);
      b.SetInt("b", c.tariffData->b);
      b.SetInt("c", c.tariffData->c);
      b.SetInt("d", c.tariffData->d);
      return true;
    case HCM_CALL_GET_INFO_TEXT: {
      // Copied by length and not as a C string, because the text may hold zero bytes. The length
      // field brings the room in and takes the copied size out.
      const auto area = b.Bytes("text");
      const size_t room = size_t(std::clamp<int64_t>(b.Int("length"), 0, int64_t(area.size())));
      const size_t n = std::min(c.infoText.size(), room);
      std::memcpy(area.data(), c.infoText.data(), n);
      b.SetInt("length", int64_t(n));
      return true;
    }
    default:
      rc = PTE_NOT_HANDLED;
      return false;
  }
}

bool AnswerConnection(ExchangeModel::Connection& c, uint32_t code, BlockView& b, int32_t& rc) {
  switch (code) {
    case HCM_CONN_GET_STATE:
      b.SetInt("state", c.state);
      return true;
    case HCM_CONN_SET_LIMIT_NEAR:
      // Any value but 0 means near; the field stays empty until the module sends its first word on
      // it.
      c.limitNear = b.Int("near") != 0;
      return true;
    case HCM_CONN_RELEASE:
      // Only the flag is set: the state answered by HCM_CONN_GET_STATE does not change.
      c.released = true;
      return true;
    default:
      rc = PTE_NOT_HANDLED;
      return false;
  }
}

// A tariff request of a blank leaves its error with the host's record of the blank, which
// the blank asks for (HCM_BLANK_GET_TAR_ERROR) to show the host's text for it: the answered
// tarError, or 1 when the host gave no answer.
void RememberTariffError(ExchangeModel& m, std::span<const uint8_t> record, bool answered) {
  // Byte offsets in the request record. The error takes 4 bytes from 24, so a record shorter than
  // 28 bytes is ignored.
  constexpr size_t kBlankId = 16, kTarError = 24;
  if (record.size() < kTarError + 4) return;
  int64_t blankId = 0;
  int32_t tarError = 0;
  // The record is a plain run of bytes with no promise of alignment, hence the copies instead of
  // casts.
  std::memcpy(&blankId, record.data() + kBlankId, sizeof blankId);
  std::memcpy(&tarError, record.data() + kTarError, sizeof tarError);
  // Every record of that blank is set, and an answered request with error 0 clears the error of an
  // earlier one.
  for (auto& [handle, blank] : m.blanks)
    if (blank.blankId == blankId) blank.tarError = answered ? tarError : 1;
}

// A case that has no answer leaves the switch with break and ends as PTE_NOT_HANDLED below; only
// an unknown channel is reported differently.
bool AnswerGlobal(ExchangeModel& m, tPTHandle handle, uint32_t code, BlockView& b, int32_t& rc) {
  switch (code) {
    case HCM_GLOBAL_KEY: {
      const auto key = uint16_t(b.Int("key"));
      // Noted before the lookup, so keys the host does not take are listed too.
      m.offeredKeys.emplace_back(key, int32_t(b.Int("shift")));
      auto it = m.keys.find(key);
      if (it == m.keys.end()) break;
      b.SetInt("key", it->second.key);
      b.SetInt("handled", it->second.handled ? 1 : 0);
      return true;
    }
    case HCM_GLOBAL_ACTIVATE_CHECK:
      if (!m.activateCheck) break;
      b.SetInt("answer", *m.activateCheck);
      return true;
    case HCM_GLOBAL_GET_SESSION:
      if (m.currentSession == 0) break;
      b.SetInt("session", m.currentSession);
      return true;
    case HCM_GLOBAL_GET_CHANNEL_TEXT: {
      // An unknown channel is a missing object, while a known channel asked for an unknown kind of
      // text is only not handled.
      const ExchangeModel::Channel* channel = m.FindChannel(int32_t(b.Int("channel")));
      if (!channel) {
        rc = PTE_NO_OBJECT;
        return false;
      }
      const int64_t kind = b.Int("kind");
      if (kind < 1 || kind > 3) break;
      const std::string& text = kind == 1   ? channel->ownNumber
                                : kind == 2 ? channel->type
                                            : channel->direction;
      PutText(b, "text", text, b.Int("room"));
      return true;
    }
    case HCM_GLOBAL_GET_VALUE: {
      // An id the host does not know is not handled, which keeps it apart from a known value of 0.
      auto it = m.hostValues.find(int32_t(b.Int("id")));
      if (it == m.hostValues.end()) break;
      b.SetInt("value", it->second);
      return true;
    }
    case HCM_FORM_SHOWN:
      ++m.formShown;
      return true;
    case HCM_FORM_HIDDEN:
      ++m.formHidden;
      return true;
    case HCM_GLOBAL_OUTPUT_TEMPLATE:
    case HCM_GLOBAL_OUTPUT_TEMPLATE_ID:
      // The entry keeps both handles: the one the message came with and the one in the block.
      m.templateOutputs.push_back(
          {code, handle, tPTHandle(b.Int("blank")), int32_t(b.Int("templateId"))});
      return true;
    case HCM_TARIFF_REQUEST: {
      // A view of the block's own bytes, so what is written into it reaches the module. The size
      // the module gives is clamped to the field: 500 in a field of 400 counts as 400.
      const auto record = b.Bytes("record");
      const size_t recSize =
          size_t(std::clamp<int64_t>(b.Int("recSize"), 0, int64_t(record.size())));
      // This must run before the two lines below: the copy kept in tariffRequests and the error
      // taken from the record both have to show the outcome written into it.
      const bool answered = m.tariff.Receive(record.first(recSize), m.tariffError, m.tariffStatus);
      m.tariffRequests.emplace_back(reinterpret_cast<const char*>(record.data()), recSize);
      RememberTariffError(m, record.first(recSize), answered);
      if (answered) return true;
      break;
    }
    case HCM_TARIFF_ERROR_TEXT: {
      // The texts a test gives win over the engine's own.
      const int32_t dbIndex = int32_t(b.Int("dbIndex")), errorCode = int32_t(b.Int("errorCode"));
      auto it = m.tariffErrorTexts.find({dbIndex, errorCode});
      std::optional<std::string> text;
      if (it != m.tariffErrorTexts.end())
        text = it->second;
      else
        text = m.tariff.Engine().ErrorText(dbIndex, errorCode);
      // With no text from either source the message is not handled, and the block's text is left
      // alone.
      if (!text) break;
      b.SetText("text", *text);
      return true;
    }
    default:
      break;
  }
  // Reached by every break above and by unknown codes.
  rc = PTE_NOT_HANDLED;
  return false;
}
}  // namespace

bool AnswerFromModel(ExchangeModel& model, tPTHandle handle, uint32_t code, BlockView& block,
                     int32_t& rc) {
  // Set first, so that the functions need to touch rc only when they refuse.
  rc = PTE_OK;
  auto noObject = [&rc] {
    rc = PTE_NO_OBJECT;
    return false;
  };
  // The high half of the code names the kind of object: 0x20005 gives 0x20000, a call. The full
  // code still goes to the function, which switches on it.
  switch (code & 0xFFFF0000u) {
    case 0x10000:
      if (auto* s = model.FindSession(handle)) return AnswerSession(model, *s, code, block, rc);
      return noObject();
    case 0x20000:
      if (auto* c = model.FindCall(handle)) return AnswerCall(*c, code, block, rc);
      return noObject();
    case 0x40000:
      if (auto* c = model.FindConnection(handle)) return AnswerConnection(*c, code, block, rc);
      return noObject();
    case 0x30000:
      if (auto* r = model.FindBlank(handle)) return AnswerBlank(*r, code, block, rc);
      return noObject();
    default:
      // The handle is not looked up here, so a global message cannot fail for an unknown one.
      return AnswerGlobal(model, handle, code, block, rc);
  }
}
