// The form class that registration hands to PT_Initialize in the DLL: the window is made in the
// host's thread, in the host's message loop; when it has gone, the module's window classes go
// too, so that a module loaded again registers its own.
#pragma once

#include "boundary/registration.h"

// Unregisters the classes of the module's windows (none may be left).
void UnregisterModuleWindowClasses();

template <typename Form>
class TModuleFormClass : public tFormClass {
 public:
  tFormInstance* CreateForm() const override { return new Form(); }
  void FormFreed() const override { UnregisterModuleWindowClasses(); }
};
