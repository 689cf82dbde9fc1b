// The registration record and the application window that the module's windows
// belong to.
#include "boundary/registration.h"

#include "boundary/message_handler.h"

// Holds the module-wide registration record and window handle, both zero until set;
// RegisterPaymentType fills the record, and a later call replaces what it stored.
tPTRegistration Registration{};

namespace {
uint32_t applicationWindow = 0;
}

void RegisterPaymentType(const tBlankClass* blankClass, const tFormClass* formClass,
                         tHookFunction onInitialize, tMessageFunction onMessage,
                         tHookFunction onFinalize) {
  Registration.BlankClass = blankClass;
  Registration.FormClass = formClass;
  Registration.OnInitialize = onInitialize;
  Registration.OnMessage = onMessage ? onMessage : DefaultMessageHandler;
  Registration.OnFinalize = onFinalize;
  // Only the pointer is dropped: a window it still names is not freed here.
  Registration.Form = nullptr;
}

uint32_t ApplicationWindow() { return applicationWindow; }
void SetApplicationWindow(uint32_t window) { applicationWindow = window; }
