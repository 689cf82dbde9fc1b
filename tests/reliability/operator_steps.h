// What an operator does in the blank window with a service order, for a module linked into
// the program (the test reaches the blank through the handle table as the window does):
// types the phones and the services, then executes the order. Like the window's event
// handlers it holds a reentrant scope, and after every step that can call out it checks
// that the host did not destroy the blank meanwhile.
#pragma once

#include "protocol/pt_api.h"

void TypePhonesAndExecute(tPTHandle blank);
