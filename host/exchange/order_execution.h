// How the exchange places an order's calls: when the order's blank asks it to execute the
// order (HCM_BLANK_EXECUTE), and when the blank sets a call dialling that waits for a line
// (HCM_CALL_SET_FLAG_1D with 0, as after a forced auto-dial). These are the only ways in which
// this host places a call for an order; the subscriber who rings in is the exchange's own
// event. Each step is reported to the blank as it happens, while the blank still waits for
// the host's answer.
#pragma once

#include "protocol/pt_api.h"

class PtHost;

// For each party without a call (party A only when the blank has local phones to call, as
// one with the caller on the line has its call already): the blank's dial addresses for the
// party (PTM_BLANK_GET_DIAL_ADDRESSES); for the first, a line (its own channel when free,
// else a free one that serves the number), the call made and attached to the order
// (PTM_BLANK_CALL_ATTACHED) and dialled (PTM_BLANK_CALL_STATE_CHANGED); a number no free line
// serves waits for one. The order's calls are linked in a connection. False when the order
// has no call for party B afterwards: the exchange could not carry it out.
bool ExecuteOrder(PtHost& host, tPTHandle record);
// A call of an order that waits without a line is dialled to the number of its dial address,
// on a free line that serves it (the one it had, when no other does).
void DialWaitingCall(PtHost& host, tPTHandle call);
