// Registration of a blank payment type and its message dispatchers.
#include "blank/blank_registration.h"

#include "blank/blank_messages.h"
#include "blank/form_messages.h"
#include "blank/object_messages.h"
#include "boundary/message_handler.h"

// Passes both class objects to RegisterPaymentType, then sets the object, blank and form entries
// of the shared MessageDispatchers, overwriting whatever handlers those entries held before.
void RegisterBlankPaymentType(const tRMTBlankClass* blankClass, const tFormClass* formClass) {
  RegisterPaymentType(blankClass, formClass, nullptr, nullptr, nullptr);
  MessageDispatchers.Object = DispatchObjectMessage;
  MessageDispatchers.Blank = DispatchBlankMessage;
  MessageDispatchers.Form = DispatchFormMessage;
}
