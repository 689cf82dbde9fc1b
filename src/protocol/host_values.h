// The values the module asks the host for (HCM_GLOBAL_GET_VALUE): each id with the default
// that stands when the host does not carry the message out. The table is the one place an
// id or its default is written; the module asks through HostValue(tHostValueId) and the
// host's exchange model answers from the same ids.
#pragma once

#include <cstdint>

// X(name, id, default, meaning)
#define PT_HOST_VALUES(X)                                                                     \
  X(HV_OPERATOR, 1, -1, "the id of the operator now working")                                 \
  X(HV_PARAM3, 3, -1, "the host's parameter 3, passed on as the blank's GetHostParam3")       \
  X(HV_TARIFF_SESSION_VALUE, 4, 0, "passed to the tariff session's opening as its value 2")   \
  X(HV_LIMIT_LEAD_SECONDS, 101, 30, "seconds before the talk limit that count as near it")    \
  X(HV_UNCONNECTED_A_VALUE14, 102, -1, "value 14 of an attached party-A call not connected")  \
  X(HV_UNCONNECTED_B_VALUE14, 103, -1, "value 14 of an attached party-B call not connected")  \
  X(HV_ARCHIVE_ON_RELEASE, 104, 0, "1: party A released after a talk archives the order")     \
  X(HV_KEEP_INCOMING_CALLER, 105, 1, "1: an incoming caller's number joins the local phones") \
  X(HV_ACT_ON_ENDED_SLM_A, 108, 0, "not 0: an ended party-A call on an SLM line is acted on") \
  X(HV_ACT_ON_ENDED_SLM_B, 109, 0, "not 0: an ended party-B call on an SLM line is acted on")

#define PT_HOST_VALUE_ENUMERATOR(name, id, def, meaning) name = id,
enum tHostValueId : int32_t { PT_HOST_VALUES(PT_HOST_VALUE_ENUMERATOR) };
#undef PT_HOST_VALUE_ENUMERATOR

// The default of a value id (0 for an id not in the table).
constexpr int32_t HostValueDefault(tHostValueId id) {
#define PT_HOST_VALUE_DEFAULT(name, value, def, meaning) \
  if (id == value) return def;
  PT_HOST_VALUES(PT_HOST_VALUE_DEFAULT)
#undef PT_HOST_VALUE_DEFAULT
  return 0;
}
