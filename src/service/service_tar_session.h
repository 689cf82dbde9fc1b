// tServiceBlankTarSession: the service blank's tariff session. It adds the account
// authorisation (request 20) to the blank's session, and with it the access level: 0 not
// authorised, 1 view only, 2 active (the account can be charged).
#pragma once

#include "tariff/blank_tar_session.h"

class tServiceBlankTarSession : public tBlankTarSession {
 public:
  using tBlankTarSession::tBlankTarSession;

  // Request 20. A blank without identifier stays at level 0 and sends nothing. Success
  // gives level 1 (view only) or 2; a failure keeps level 2 and resets level 1 to 0.
  // error, when given, receives the request's tariff error (0 when nothing was sent).
  virtual bool RequestAccess(bool viewOnly, int32_t paymentTypeId, TDateTime time,
                             int32_t* error = nullptr);
};

// The host's directories, asked without a blank: currencies (request 302) and input zones
// (request 304) as upper-cased names with their ids as associated numbers. A failed request
// leaves the list empty.
class StringList;
void FillCurrencyList(StringList& list);
void FillZoneList(StringList& list);
