// ScenarioFile: the text of a pt-host scenario, read into checked steps. One step per line:
// a verb, then values in the order the step names them, then key=value pairs in any order;
// a value with blanks goes in double quotes, where \r, \n, \t, \", \\ and \xHH stand for
// their bytes; '#' outside quotes begins a comment. Files are UTF-8; texts become
// Windows-1251, as the module keeps them. Every fault names the file and the line and says
// what the step expects; a step the vocabulary does not have is a fault, never skipped.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScenarioStep {
  int line = 0;
  std::string text;  // the step as written, without its comment (UTF-8)
  std::string verb;
  // Values by name: a positional value under its name in the step's form, a pair under
  // its key. Already checked against their kinds.
  std::map<std::string, std::string> values;

  bool Has(const std::string& name) const { return values.count(name) != 0; }
  // Texts in Windows-1251; def when absent.
  std::string Text(const std::string& name, const std::string& def = {}) const;
  int64_t Int(const std::string& name, int64_t def = 0) const;
  char Party() const { return Text("party").at(0); }
  // Money in ten-thousandths: "30", "30.5", "-0.0125".
  int64_t Money(const std::string& name, int64_t def = 0) const;
};

// The code of a message to the module, named as the catalogue names it or by number.
std::optional<uint32_t> MessageCodeOf(std::string_view text);

// The steps of a scenario text; fileName only names it in faults.
std::vector<ScenarioStep> ReadScenario(std::string_view text, const std::string& fileName);
// The file's text; ScenarioError when it cannot be read.
std::string ScenarioText(const std::string& path);
// The host's database index in the blank ids of scenarios.
constexpr int64_t kScenarioDatabaseIndex = 2;
// Whether the text takes an order drawn from the store: {order}, {blank-id} or {record}.
bool TakesDrawnOrder(std::string_view text);
// The text with {order} as the order number, {blank-id} as the blank id that holds it in
// the host's database 2 and {record} as the record handle drawn with it, so that a scenario
// run again on a database file opens a new order in a record of its own.
std::string WithOrderNumber(std::string_view text, int32_t orderNo, int64_t recordHandle);
// Whether the text sets up an exchange of its own: an account, a currency, an orderable
// service, a number's analysis or zone.
bool SetsUpAnExchange(std::string_view text);
// Every step's form, one per line, for the help text.
std::string ScenarioVocabulary();
