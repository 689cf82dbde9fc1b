// An order's host killed after a given step of its scenario: a child process leads the module
// through the steps on the database, in the test's own program, and dies with SIGKILL right
// after the last of them, leaving whatever the database then holds, as a killed pt-host does.
#pragma once

#include <cstddef>
#include <string>

// Waits for the child; false when it could not run the steps (it died some other way).
bool RunStepsThenKill(const std::string& module, const std::string& database,
                      const std::string& scenario, size_t steps);
// A scenario's quoted text value: "\r", "\n", "\"" and "\\" written as the file reader reads them.
std::string Quoted(const std::string& utf8);
