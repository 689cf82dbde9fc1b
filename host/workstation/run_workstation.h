// The workstation program: `pt-workstation [<module file>] [--db FILE] [--name NAME]`, also
// what `pt-host window` runs.
#pragma once

// Makes the application (unless there is one), loads the module, shows the workstation and
// runs until it is closed. Answers the exit code: 0, 1 when the module cannot be loaded,
// 2 for a bad command line.
int RunWorkstation(int argc, char** argv);
