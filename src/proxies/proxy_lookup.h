// The handle table's proxy lookups: the proxy of a host call, session or connection,
// made on first use and found again by the same handle.
#pragma once

#include "protocol/pt_api.h"

class tRMTCall;
class tRMTSession;
class tRMTConn;

// nullptr for handle 0 or with no handle table; otherwise the proxy of that kind held
// under the handle, or a new one entered in the table. An entry of another kind under the
// same handle is never handed back: a proxy of the asked kind is made beside it.
tRMTCall* CallProxy(tPTHandle handle);
tRMTSession* SessionProxy(tPTHandle handle);
tRMTConn* ConnProxy(tPTHandle handle);
