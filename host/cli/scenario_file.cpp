// Reading scenario files: the vocabulary's forms, the tokens of a line and their checks.
#include "scenario_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "messages/message_catalogue.h"
#include "scenario/order_steps.h"
#include "support/text.h"

namespace {
// A step's form, as the help text and the faults show it: <name:kind> is a value in
// its place, key=<kind> a pair, [...] optional. Kinds: party (A or B), A (party A only),
// int (32 bits), id (64 bits), handle (32 bits unsigned), money (up to 4 decimals), code (a
// message to the module by name or number), text, or a|b|c choices.
struct StepForm {
  // PartsOf parses this same text, so its spelling is the grammar: one space between parts and
  // none inside a part.
  const char* form;
  bool needsOrder;  // acts on the order that the latest "open" opened
};

// The host's own steps; an order's steps come from the order steps' table.
const StepForm kHostForms[] = {
    // The exchange, before the orders.
    {"session <handle>", false},
    {"account <id:int> phones=<text> balance=<money> [currency=<int>] "
     "[type=<debit|credit|unlimited>] [access=<full|view>]",
     false},
    {"currency <id:int> name=<text>", false},
    {"orderable <mark:text> code=<int> [price=<money>]", false},
    {"analysis prefix=<text> first=<text> second=<text> third=<text> [zone=<int>]", false},
    {"zone <prefix:text> id=<int> name=<text> rate=<money>", false},
    // Messages on their own: a stored text described, and any message as a careless host
    // sends it, by name or number, with a zeroed block of size bytes or none.
    {"describe data=<text>", false},
    {"send <code> [handle=<handle>] [size=<int>]", false},
    // An order's life: its blank opened, then its steps; the number parsed and the text
    // saved are answered in the report.
    {"open record=<handle> [session=<handle>] [blank-id=<id>] [order=<int>] [phone=<text>] "
     "[data=<text>]",
     false},
    {"parse-number <number:text>", true},
    {"save", true},
};

// Every form, the host's first.
const std::vector<StepForm>& AllForms() {
  // Built once, at the first call. FindForm hands out pointers into this vector, so it must not
  // change afterwards.
  static const std::vector<StepForm> forms = [] {
    std::vector<StepForm> all(std::begin(kHostForms), std::end(kHostForms));
    for (const OrderStepForm& step : OrderStepForms()) all.push_back({step.form, true});
    return all;
  }();
  return forms;
}

// One part of a form.
struct FormPart {
  std::string name;  // value name or key
  std::string kind;
  // A positional part is matched by its place among the bare values, and its name serves only as
  // the key under which the value is stored.
  bool positional = false;
  bool optional = false;
};

// A form without a space, such as "save", is returned whole, since substr accepts npos as a
// length.
std::string VerbOf(std::string_view form) { return std::string(form.substr(0, form.find(' '))); }

// Turns a form into its parts, skipping the verb. "[size=<int>]" becomes an optional pair named
// size of kind int; "<id:int>" becomes a required positional value named id of kind int; "<code>"
// has no colon, so code is both its name and its kind.
std::vector<FormPart> PartsOf(std::string_view form) {
  std::vector<FormPart> parts;
  size_t start = form.find(' ');
  while (start != std::string_view::npos && start < form.size()) {
    ++start;
    size_t end = form.find(' ', start);
    if (end == std::string_view::npos) end = form.size();
    std::string_view token = form.substr(start, end - start);
    // Rests on the space before the next part; after the last part it equals the form's size and
    // ends the loop.
    start = end;
    FormPart part;
    if (token.front() == '[') {
      part.optional = true;
      // Drops the first and last characters, so the closing bracket must end the same token.
      token = token.substr(1, token.size() - 2);
    }
    const size_t open = token.find('<');
    // Takes what stands between '<' and the final '>'. In "size=<int>" the token has 10 characters
    // and open is 5, so 10 - 5 - 2 = 3 characters remain: "int".
    const std::string_view inner = token.substr(open + 1, token.size() - open - 2);
    if (open == 0) {
      part.positional = true;
      const size_t colon = inner.find(':');
      part.name = std::string(inner.substr(0, colon));
      part.kind = std::string(colon == std::string_view::npos ? inner : inner.substr(colon + 1));
    } else {
      part.name = std::string(token.substr(0, open - 1));  // without the '='
      part.kind = std::string(inner);
    }
    parts.push_back(part);
  }
  return parts;
}

// The first match wins, so a host form hides an order step of the same verb.
const StepForm* FindForm(std::string_view verb) {
  for (const StepForm& form : AllForms())
    if (VerbOf(form.form) == verb) return &form;
  return nullptr;
}

// Gives the amount in ten-thousandths, using integers alone so that nothing is rounded: "30.50"
// gives 30 * 10000 + 5000 = 305000. The sign is taken off first and applied to the total, so that
// "-0.5" gives -5000 although its whole part is zero.
std::optional<int64_t> MoneyValue(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  // Fourteen whole digits times 10000 stay below 10^18, which fits in 64 bits. A fifth decimal is
  // refused rather than cut off, and digits are required before the point and after it, so ".5"
  // and "30." both fail.
  if (whole.empty() || whole.size() > 14 || fraction.size() > 4 ||
      (point != std::string_view::npos && fraction.empty()))
    return std::nullopt;
  int64_t value = 0;
  for (const char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  int64_t part = 0;
  // Missing decimals count as zeros: "5" is read as 5000 and no fraction at all as 0.
  for (size_t i = 0; i < 4; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    part = part * 10 + (c - '0');
  }
  const int64_t total = value * 10000 + part;
  return negative ? -total : total;
}

// Why the value does not fit the kind; empty when it does.
std::string KindFault(const std::string& kind, const std::string& value) {
  int64_t number = 0;
  if (kind == "text") return {};
  if (kind == "party")
    return value == "A" || value == "B" ? "" : "\"" + value + "\" is not a party (A or B)";
  if (kind == "A")
    return value == "A" ? ""
                        : "only party A rings in; party B's call the exchange places when the "
                          "order is executed (a hostile host's unasked call: hostile-attach)";
  if (kind == "money")
    return MoneyValue(value) ? "" : "\"" + value + "\" is not an amount of money (e.g. 30.50)";
  const bool isNumber = TryStrToInt(value, number);
  if (kind == "code")
    return MessageCodeOf(value)
               ? ""
               : "\"" + value + "\" is neither a message to the module nor a number";
  if (kind == "id") return isNumber ? "" : "\"" + value + "\" is not a whole number";
  if (kind == "int")
    return isNumber && number >= INT32_MIN && number <= INT32_MAX
               ? ""
               : "\"" + value + "\" is not a 32-bit whole number";
  if (kind == "handle")
    return isNumber && number >= 0 && number <= UINT32_MAX
               ? ""
               : "\"" + value + "\" is not a handle (0 to 0xFFFFFFFF)";
  // Choices.
  const std::string choices = "|" + kind + "|";
  return choices.find("|" + value + "|") != std::string::npos
             ? ""
             : "\"" + value + "\" is none of " + kind;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The tokens of a line, quotes resolved, up to its comment (where: the comment's start);
// fault: what is wrong.
std::vector<std::string> Tokens(std::string_view line, size_t& where, std::string& fault) {
  // Quotes may start in the middle of a token and vanish from it: name="a b" becomes the single
  // token name=a b. An empty pair of quotes still yields a token, an empty one, so an empty text
  // can be given.
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // Only a '#' outside quotes starts a comment, and it needs no space before it, as the inner
    // loop stops there too.
    if (line[i] == '#') break;
    std::string token;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
           line[i] != '#') {
      if (line[i] != '"') {
        token += line[i++];
        continue;
      }
      for (++i;; ++i) {
        if (i >= line.size()) {
          // On a fault the position is left unset, so the caller must look at the fault before
          // using it.
          fault = "a quote is not closed";
          return {};
        }
        if (line[i] == '"') break;
        if (line[i] != '\\') {
          token += line[i];
          continue;
        }
        // Steps onto the character after the backslash. A backslash that ends the line gives '\0',
        // which matches no escape and is reported as unknown.
        const char escaped = ++i < line.size() ? line[i] : '\0';
        if (escaped == 'r')
          token += '\r';
        else if (escaped == 'n')
          token += '\n';
        else if (escaped == 't')
          token += '\t';
        else if (escaped == '"' || escaped == '\\')
          token += escaped;
        else if (escaped == 'x' && i + 2 < line.size() && HexDigit(line[i + 1]) >= 0 &&
                 HexDigit(line[i + 2]) >= 0) {
          // Two hex digits make one byte: \x41 gives 4 * 16 + 1 = 65, the letter A. The index is
          // left on the second digit, and the loop's ++i moves past it.
          token += char(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2]));
          i += 2;
        } else {
          fault = "unknown escape in quotes (\\r, \\n, \\t, \\\", \\\\ or \\xHH)";
          return {};
        }
      }
      ++i;  // the closing quote
    }
    tokens.push_back(token);
  }
  where = i;
  return tokens;
}

std::string KnownVerbs() {
  std::string out;
  for (const StepForm& form : AllForms()) out += (out.empty() ? "" : ", ") + VerbOf(form.form);
  return out;
}
}  // namespace

// Names are compared exactly and only among messages to the module. Other text must be a number
// that fits in 32 bits unsigned. KindFault uses this same function, so what passes as a code there
// resolves here too.
std::optional<uint32_t> MessageCodeOf(std::string_view text) {
  for (const MessageLayout& layout : AllMessages())
    if (layout.direction == MessageDirection::ToModule && text == layout.name) return layout.code;
  int64_t number = 0;
  if (TryStrToInt(text, number) && number >= 0 && number <= UINT32_MAX) return uint32_t(number);
  return std::nullopt;
}

// The default stands for an absent value only; a text given as empty is returned empty.
std::string ScenarioStep::Text(const std::string& name, const std::string& def) const {
  auto it = values.find(name);
  return it == values.end() ? def : it->second;
}

int64_t ScenarioStep::Int(const std::string& name, int64_t def) const {
  auto it = values.find(name);
  return it == values.end() ? def : StrToIntDef(it->second, def);
}

// Both the result and the default are in ten-thousandths, as MoneyValue counts.
int64_t ScenarioStep::Money(const std::string& name, int64_t def) const {
  auto it = values.find(name);
  return it == values.end() ? def : MoneyValue(it->second).value_or(def);
}

std::vector<ScenarioStep> ReadScenario(std::string_view text, const std::string& fileName) {
  std::vector<ScenarioStep> steps;
  bool orderOpen = false;
  int lineNo = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    auto fail = [&](const std::string& what) {
      throw ScenarioError(fileName + ":" + std::to_string(lineNo) + ": " + what);
    };
    std::string fault;
    size_t commentAt = 0;
    const std::vector<std::string> tokens = Tokens(line, commentAt, fault);
    if (!fault.empty()) fail(fault);
    if (tokens.empty()) continue;

    ScenarioStep step;
    step.line = lineNo;
    step.verb = tokens[0];
    step.text = Trim(line.substr(0, commentAt));
    const StepForm* form = FindForm(step.verb);
    if (!form) fail("unknown step \"" + step.verb + "\"; the steps are: " + KnownVerbs());
    const std::string expected = std::string("; expected: ") + form->form;
    if (form->needsOrder && !orderOpen)
      fail(step.verb + " acts on an order: an \"open\" step comes first");
    orderOpen = orderOpen || step.verb == "open";

    const std::vector<FormPart> parts = PartsOf(form->form);
    size_t nextPositional = 0;
    for (size_t t = 1; t < tokens.size(); ++t) {
      const std::string& token = tokens[t];
      const size_t eq = token.find('=');
      const FormPart* part = nullptr;
      std::string value;
      if (eq != std::string::npos && eq > 0) {
        const std::string key = token.substr(0, eq);
        for (const FormPart& p : parts)
          if (!p.positional && p.name == key) part = &p;
        if (!part) fail(step.verb + " has no " + key + "=" + expected);
        if (step.Has(key)) fail(step.verb + ": " + key + "= is given twice" + expected);
        value = token.substr(eq + 1);
      } else {
        while (nextPositional < parts.size() && !parts[nextPositional].positional) ++nextPositional;
        if (nextPositional == parts.size())
          fail(step.verb + ": one value too many (\"" + token + "\")" + expected);
        part = &parts[nextPositional++];
        value = token;
      }
      if (part->kind == "party" || part->kind == "A") value = UpperCase(value);
      const std::string kindFault = KindFault(part->kind, value);
      if (!kindFault.empty()) fail(step.verb + " " + part->name + ": " + kindFault + expected);
      step.values[part->name] = part->kind == "text" ? Utf8ToCp1251(value) : value;
    }
    for (const FormPart& part : parts)
      if (!part.optional && !step.Has(part.name))
        fail(step.verb + ": " + (part.positional ? "<" + part.name + ">" : part.name + "=") +
             " is missing" + expected);
    steps.push_back(std::move(step));
  }
  return steps;
}

std::string ScenarioText(const std::string& path) {
  // On Linux, opening a folder for reading can succeed, so the stream check below would not be
  // enough to report it.
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    throw ScenarioError(path + ": is a folder, not a scenario file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError(path + ": cannot be read");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Searches the raw text, so a placeholder in a comment counts as well.
bool TakesDrawnOrder(std::string_view text) {
  for (std::string_view placeholder : {"{order}", "{blank-id}", "{record}"})
    if (text.find(placeholder) != std::string_view::npos) return true;
  return false;
}

std::string WithOrderNumber(std::string_view text, int32_t orderNo, int64_t recordHandle) {
  // The order number fills the low 32 bits, with the database index above them. The cast to
  // uint32_t keeps a negative number from spreading its sign bits over the upper half.
  const int64_t blankId = (kScenarioDatabaseIndex << 32) | uint32_t(orderNo);
  auto hex = [](int64_t value) {
    // "0x", at most 16 hex digits and the terminator need 19 characters, so 24 are enough.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return std::string(text);
  };
  const std::pair<std::string, std::string> fills[] = {{"{order}", std::to_string(orderNo)},
                                                       {"{blank-id}", hex(blankId)},
                                                       {"{record}", hex(recordHandle)}};
  // Works on a copy and replaces every occurrence, resuming after the inserted value so that it is
  // not searched again for the same placeholder.
  std::string filled(text);
  for (const auto& [placeholder, value] : fills)
    for (size_t at = filled.find(placeholder); at != std::string::npos;
         at = filled.find(placeholder, at + value.size()))
      filled.replace(at, placeholder.size(), value);
  return filled;
}

bool SetsUpAnExchange(std::string_view text) {
  for (const ScenarioStep& step : ReadScenario(WithOrderNumber(text, 1, 1), "scenario"))
    for (const char* verb : {"account", "currency", "orderable", "analysis", "zone"})
      if (step.verb == verb) return true;
  return false;
}

// Lists the same forms that ReadScenario checks against, so the help cannot differ from what is
// accepted.
std::string ScenarioVocabulary() {
  std::string out;
  for (const StepForm& form : AllForms()) out += std::string("  ") + form.form + "\n";
  return out;
}
