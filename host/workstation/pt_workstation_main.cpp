// pt-workstation: the operator's workstation window on the host.
#include "run_workstation.h"

int main(int argc, char** argv) { return RunWorkstation(argc, argv); }
