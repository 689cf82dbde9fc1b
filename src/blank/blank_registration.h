// Registers a payment type whose blanks derive from tRMTBlank, with the dispatchers of
// the host's object, class and blank messages.
#pragma once

#include "blank/rmt_blank_class.h"

void RegisterBlankPaymentType(const tRMTBlankClass* blankClass, const tFormClass* formClass);
