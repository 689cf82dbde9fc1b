// The order steps' table: each row's form, its values read and written, and its action.
#include "scenario/order_steps.h"

#include <cstdio>

#include "support/text.h"

namespace {
using Kind = OrderStep::Kind;
using Outcome = OrderScenario::Outcome;

// Each kind of order step is a row of one table: its form text, a function that reads its values
// out of a name-to-text map, one that writes them back, and one that calls the matching
// OrderScenario method. ReadOrderStep starts from a default step, sets its kind and lets the row
// fill in the fields; ToText writes the verb and then the row's values; RunStep finds the row by
// kind and hands the step to its action. The verb is cut from the form text, so a form's first
// word is also its lookup key. The functions keep no state: the order is passed in.
std::string Value(const StepValues& values, const char* name) {
  const auto it = values.find(name);
  return it == values.end() ? std::string() : it->second;
}
// def stands in for a missing name, so an attach without a channel reads -1 while one without a
// call reads 0.
int64_t Int(const StepValues& values, const char* name, int64_t def = 0) {
  const auto it = values.find(name);
  return it == values.end() ? def : StrToIntDef(it->second, def);
}
// Tells a value given as empty from one not given; Value returns an empty text for both.
bool Has(const StepValues& values, const char* name) { return values.count(name) != 0; }
// Only the first character counts, and a missing or empty party is 'A'.
char Party(const StepValues& values) {
  const std::string party = Value(values, "party");
  return party.empty() ? 'A' : party[0];
}

// A text as a file writes it (UTF-8): in quotes with its escapes when it is empty or holds
// what would end or change the token.
std::string Quoted(std::string_view cp1251) {
  const std::string text = Cp1251ToUtf8(cp1251);
  // An empty text starts as not plain, so it comes out as "" and still leaves a token in the line.
  bool plain = !text.empty();
  // The bytes are taken as unsigned: those of a non-Latin letter are 0x80 and up and pass as
  // plain, where a signed char would make them negative and so less than a space.
  for (const unsigned char c : text)
    plain = plain && c > ' ' && c != '"' && c != '#' && c != '\\' && c != 0x7F;
  if (plain) return text;
  std::string out = "\"";
  for (const unsigned char c : text) {
    // The named escapes come before the range test below, because \r, \n and \t are less than a
    // space too and would otherwise be written in hex.
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '"' || c == '\\')
      out += {'\\', char(c)};
    else if (c < ' ' || c == 0x7F) {
      // Room for four characters and the terminator: byte 0x1B becomes \x1B.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      // A space and '#' stand as they are, since the quotes are enough for them: a#b becomes
      // "a#b".
      out += char(c);
    }
  }
  return out + "\"";
}

// For short pieces only: what goes past 95 characters is cut. The longest row, tariff-data, needs
// at most 76; texts of free length are appended through Quoted instead.
void Write(std::string& text, const char* format, auto... values) {
  char buffer[96];
  const int length = std::snprintf(buffer, sizeof buffer, format, values...);
  // snprintf returns the length it wanted, not the length it wrote, so the minimum keeps append
  // inside the buffer.
  if (length > 0) text.append(buffer, std::min(size_t(length), sizeof buffer - 1));
}

void ReadParty(OrderStep& step, const StepValues& values) { step.party = Party(values); }
void WriteParty(const OrderStep& step, std::string& text) { Write(text, " %c", step.party); }
// Steps without values get empty functions, so that read and write can be called for every row
// without a null test.
void ReadNothing(OrderStep&, const StepValues&) {}
void WriteNothing(const OrderStep&, std::string&) {}

// A party's call with its setup: "caller" makes it an incoming call.
void ReadAttach(OrderStep& step, const StepValues& values) {
  step.party = Party(values);
  step.call = tPTHandle(Int(values, "call"));
  const int32_t channel = int32_t(Int(values, "channel", -1));
  // The presence of the key decides, not its content: caller="" still makes an incoming call.
  step.setup = Has(values, "caller")
                   ? OrderScenario::CallSetup::Incoming(channel, Value(values, "caller"))
                   : OrderScenario::CallSetup::Outgoing(Value(values, "dial"), channel);
  // Incoming takes no dial text, so it is set afterwards; Outgoing has already received it.
  if (Has(values, "caller")) step.setup.dialText = Value(values, "dial");
}
void WriteAttach(const OrderStep& step, std::string& text) {
  Write(text, " %c call=0x%X channel=%d", step.party, step.call, step.setup.channel);
  // Written even when the number is empty, because without the key the step would read back as an
  // outgoing call.
  if (step.setup.incoming) text += " caller=" + Quoted(step.setup.callerNumber);
  if (!step.setup.dialText.empty()) text += " dial=" + Quoted(step.setup.dialText);
}

Outcome RunAttach(OrderScenario& o, const OrderStep& s) {
  return o.AttachCall(s.party, s.call, s.setup);
}

const OrderStepForm kSteps[] = {
    // Only party A rings in; party B's call the exchange places when the order is executed.
    {Kind::Attach, "attach <party:A> call=<handle> [channel=<int>] caller=<text> [dial=<text>]",
     ReadAttach, WriteAttach, RunAttach},
    {Kind::Execute, "execute", ReadNothing, WriteNothing,
     [](OrderScenario& o, const OrderStep&) { return o.Execute(); }},
    {Kind::Dial, "dial <party> channel=<int>",
     [](OrderStep& s, const StepValues& v) {
       s.party = Party(v);
       s.value = int32_t(Int(v, "channel"));
     },
     [](const OrderStep& s, std::string& t) { Write(t, " %c channel=%d", s.party, s.value); },
     [](OrderScenario& o, const OrderStep& s) { return o.Dial(s.party, s.value); }},
    {Kind::Answer, "answer <party>", ReadParty, WriteParty,
     [](OrderScenario& o, const OrderStep& s) { return o.Answer(s.party); }},
    {Kind::HostileConnect, "hostile-connect <party> call=<handle> phone=<text> channel=<int>",
     [](OrderStep& s, const StepValues& v) {
       s.party = Party(v);
       s.call = tPTHandle(Int(v, "call"));
       s.setup = OrderScenario::CallSetup::Outgoing(Value(v, "phone"), int32_t(Int(v, "channel")));
     },
     [](const OrderStep& s, std::string& t) {
       // The line is written in two pieces around the phone, which may be of any length and needs
       // its own quoting.
       Write(t, " %c call=0x%X phone=", s.party, s.call);
       t += Quoted(s.setup.dialText);
       Write(t, " channel=%d", s.setup.channel);
     },
     [](OrderScenario& o, const OrderStep& s) {
       return o.Connect(s.party, s.call, s.setup.dialText, s.setup.channel);
     }},
    {Kind::StartTalk, "talk-start", ReadNothing, WriteNothing,
     [](OrderScenario& o, const OrderStep&) { return o.StartTalk(); }},
    {Kind::StopTalk, "talk-stop", ReadNothing, WriteNothing,
     [](OrderScenario& o, const OrderStep&) { return o.StopTalk(); }},
    {Kind::CheckTalkLimit, "check-limit", ReadNothing, WriteNothing,
     [](OrderScenario& o, const OrderStep&) { return o.CheckTalkLimit(); }},
    {Kind::Tick, "tick [<seconds:int>]",
     [](OrderStep& s, const StepValues& v) { s.value = int32_t(Int(v, "seconds", 1)); },
     [](const OrderStep& s, std::string& t) { Write(t, " %d", s.value); },
     [](OrderScenario& o, const OrderStep& s) { return o.Tick(s.value); }},
    {Kind::Release, "release <party> [state=<int>]",
     [](OrderStep& s, const StepValues& v) {
       s.party = Party(v);
       // The state is optional when read but is always written, so "release A" prints back with
       // its state spelled out.
       s.value = int32_t(Int(v, "state", OrderScenario::kCallReleased));
     },
     [](const OrderStep& s, std::string& t) { Write(t, " %c state=%d", s.party, s.value); },
     [](OrderScenario& o, const OrderStep& s) { return o.Release(s.party, s.value); }},
    {Kind::Detach, "detach <party>", ReadParty, WriteParty,
     [](OrderScenario& o, const OrderStep& s) { return o.Detach(s.party); }},
    {Kind::Change, "change <party> value=<int> [dial=<text>]",
     [](OrderStep& s, const StepValues& v) {
       s.party = Party(v);
       s.value = int32_t(Int(v, "value"));
       // Without the key dial stays unset, which Change receives as something other than an empty
       // text given by dial="".
       if (Has(v, "dial")) s.dial = Value(v, "dial");
     },
     [](const OrderStep& s, std::string& t) {
       Write(t, " %c value=%d", s.party, s.value);
       if (s.dial) t += " dial=" + Quoted(*s.dial);
     },
     [](OrderScenario& o, const OrderStep& s) { return o.Change(s.party, s.value, s.dial); }},
    {Kind::ChangeTariffData, "tariff-data <party> a=<int> b=<int> c=<id> d=<id>",
     [](OrderStep& s, const StepValues& v) {
       s.party = Party(v);
       s.data = {int32_t(Int(v, "a")), int32_t(Int(v, "b")), Int(v, "c"), Int(v, "d")};
     },
     [](const OrderStep& s, std::string& t) {
       // The casts fit %lld on platforms where a 64-bit integer is a plain long.
       Write(t, " %c a=%d b=%d c=%lld d=%lld", s.party, s.data.a, s.data.b,
             static_cast<long long>(s.data.c), static_cast<long long>(s.data.d));
     },
     [](OrderScenario& o, const OrderStep& s) { return o.ChangeTariffData(s.party, s.data); }},
    // The exchange starts the order's tariff services once the talk runs (PTM_BLANK_EVENT_25),
    // and has them updated (PTM_BLANK_EVENT_26; value 1: now).
    {Kind::Event25, "services-start", ReadNothing, WriteNothing,
     [](OrderScenario& o, const OrderStep&) { return o.Event25(); }},
    {Kind::Event26, "services-update value=<int>",
     [](OrderStep& s, const StepValues& v) { s.value = int32_t(Int(v, "value")); },
     [](const OrderStep& s, std::string& t) { Write(t, " value=%d", s.value); },
     [](OrderScenario& o, const OrderStep& s) { return o.Event26(uint8_t(s.value)); }},
    {Kind::Event27, "event27 kind=<int> value=<int>",
     [](OrderStep& s, const StepValues& v) {
       // The names in the text and the fields cross here: "event27 kind=2 value=1" puts 2 in value
       // and 1 in flag.
       s.value = int32_t(Int(v, "kind"));
       s.flag = uint8_t(Int(v, "value"));
     },
     [](const OrderStep& s, std::string& t) { Write(t, " kind=%d value=%d", s.value, s.flag); },
     [](OrderScenario& o, const OrderStep& s) { return o.Event27(s.value, s.flag); }},
    {Kind::Event2C, "event2c", ReadNothing, WriteNothing,
     [](OrderScenario& o, const OrderStep&) { return o.Event2C(); }},
    {Kind::Archive, "archive", ReadNothing, WriteNothing,
     [](OrderScenario& o, const OrderStep&) { return o.Archive(); }},
    {Kind::Annul, "annul", ReadNothing, WriteNothing,
     [](OrderScenario& o, const OrderStep&) { return o.Annul(); }},
    {Kind::Destroy, "destroy", ReadNothing, WriteNothing,
     [](OrderScenario& o, const OrderStep&) { return o.Destroy(); }},
    {Kind::HostileAttach,
     "hostile-attach <party> call=<handle> [channel=<int>] [caller=<text>] [dial=<text>]",
     ReadAttach, WriteAttach, RunAttach},
};
}  // namespace

std::string_view OrderStepForm::Verb() const {
  const std::string_view text(form);
  // For a form of one word find returns npos and substr takes it whole: "talk-start" is its own
  // verb.
  return text.substr(0, text.find(' '));
}

std::span<const OrderStepForm> OrderStepForms() { return kSteps; }

const OrderStepForm* FindOrderStep(std::string_view verb) {
  for (const OrderStepForm& form : kSteps)
    if (form.Verb() == verb) return &form;
  return nullptr;
}

// Searched rather than indexed by the enum's number, as the orders differ: Connect is the fourth
// row but the last kind.
const OrderStepForm& FormOf(Kind kind) {
  for (const OrderStepForm& form : kSteps)
    if (form.kind == kind) return form;
  // Every kind has its row: the table's test reads each kind back from its text.
  return kSteps[0];
}

OrderStep ReadOrderStep(const OrderStepForm& form, const StepValues& values) {
  // Fields that the row does not read keep their defaults, so a talk-start has party 'A' and value
  // 0.
  OrderStep step;
  step.kind = form.kind;
  form.read(step, values);
  return step;
}

std::string OrderStep::ToText() const {
  const OrderStepForm& form = FormOf(kind);
  std::string text(form.Verb());
  // Each writer brings its own leading space: "tick" and " 61" make "tick 61", and "annul" ends
  // without a trailing space.
  form.write(*this, text);
  return text;
}

OrderScenario::Outcome RunStep(OrderScenario& order, const OrderStep& step) {
  const size_t shown = order.Record().shownMessages.size();
  OrderScenario::Outcome outcome = FormOf(step.kind).run(order, step);
  const std::vector<std::string>& messages = order.Record().shownMessages;
  for (size_t i = shown; i < messages.size(); ++i)
    outcome.said += (outcome.said.empty() ? "" : " / ") + OneLine(messages[i]);
  return outcome;
}
