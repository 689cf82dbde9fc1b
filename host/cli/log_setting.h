// The module's program log as pt-host sets it up: the Debug setting in the ini file beside
// the pt-host executable, which the module reads at start, names the log-server library's
// settings, so that the module's log lines go through Sarvik.so to the system log.
#pragma once

#include <string>

// Adds "[Debug] <module file name>=ident=<module name>" to <pt-host>.ini unless the file
// has a Debug line for that module already: a person's own choice stays, an empty value
// (the log in files) included. Quietly does nothing when the file cannot be written.
void PointProgramLogToSystemLog(const std::string& modulePath);
