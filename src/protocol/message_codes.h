// Every message code of the protocol in both directions, listed once: the lists generate
// the module's constants and the names that dispatchers, the host and its trace print.
//
// The two directions have independent code spaces (0x50001 is a window message from the
// host and a tariff request to it), so each has its own list, enum and name lookup.
#pragma once

#include <cstdint>

// Host to module: objects and classes, blank operations, the blank window.
#define PT_HOST_MESSAGES(X)                \
  X(PTM_OBJECT_DESTROY, 0x00001)           \
  X(PTM_OBJECT_CREATE, 0x00002)            \
  X(PTM_OBJECT_EVAL_FIELD, 0x00003)        \
  X(PTM_CLASS_TEMPLATE_IDS, 0x00004)       \
  X(PTM_CLASS_FIELDS_HELP, 0x00005)        \
  X(PTM_CLASS_PARAM, 0x00006)              \
  X(PTM_BLANK_SAVE_DATA, 0x30001)          \
  X(PTM_BLANK_GET_PROPERTY, 0x30002)       \
  X(PTM_BLANK_SET_PROPERTY, 0x30003)       \
  X(PTM_BLANK_GET_HOST_FLAG, 0x3000F)      \
  X(PTM_BLANK_CAN_CHANGE_CALL, 0x30010)    \
  X(PTM_BLANK_HAS_CALL, 0x30011)           \
  X(PTM_BLANK_PARSE_NUMBER, 0x30012)       \
  X(PTM_BLANK_UPDATE_VIEW, 0x30014)        \
  X(PTM_BLANK_REFRESH, 0x30015)            \
  X(PTM_BLANK_TIMER, 0x30016)              \
  X(PTM_BLANK_EVENT_17, 0x30017)           \
  X(PTM_BLANK_CALL_ATTACHED, 0x30018)      \
  X(PTM_BLANK_CALL_DETACHED, 0x30019)      \
  X(PTM_BLANK_CALL_CHANGED, 0x3001A)       \
  X(PTM_BLANK_CALL_TAR_CHANGED, 0x3001B)   \
  X(PTM_BLANK_CALL_RELEASED, 0x3001C)      \
  X(PTM_BLANK_CALL_STATE_CHANGED, 0x3001D) \
  X(PTM_BLANK_CALL_ANSWERED, 0x3001E)      \
  X(PTM_BLANK_GET_DIAL_ADDRESSES, 0x3001F) \
  X(PTM_BLANK_EVENT_20, 0x30020)           \
  X(PTM_BLANK_TALK_STARTED, 0x30021)       \
  X(PTM_BLANK_CHECK_TALK_LIMIT, 0x30022)   \
  X(PTM_BLANK_TALK_STOPPED, 0x30023)       \
  X(PTM_BLANK_EVENT_24, 0x30024)           \
  X(PTM_BLANK_EVENT_25, 0x30025)           \
  X(PTM_BLANK_EVENT_26, 0x30026)           \
  X(PTM_BLANK_EVENT_27, 0x30027)           \
  X(PTM_BLANK_SHOW, 0x30028)               \
  X(PTM_BLANK_HIDE, 0x30029)               \
  X(PTM_BLANK_GET_HEADER_TEXT, 0x3002A)    \
  X(PTM_BLANK_GET_CALL_TEXT, 0x3002B)      \
  X(PTM_BLANK_EVENT_2C, 0x3002C)           \
  X(PTM_BLANK_EVENT_2D, 0x3002D)           \
  X(PTM_BLANK_GET_EXTRA_VALUE, 0x3002E)    \
  X(PTM_BLANK_CAN_ARCHIVE, 0x30033)        \
  X(PTM_BLANK_CAN_ANNUL, 0x30034)          \
  X(PTM_BLANK_CAN_POSTPONE, 0x30035)       \
  X(PTM_BLANK_ARCHIVE, 0x3003D)            \
  X(PTM_BLANK_ANNUL, 0x3003E)              \
  X(PTM_BLANK_POSTPONE, 0x3003F)           \
  X(PTM_BLANK_EVENT_40, 0x30040)           \
  X(PTM_BLANK_GET_EXTRA_VALUE2, 0x30041)   \
  X(PTM_BLANK_EVENT_42, 0x30042)           \
  X(PTM_FORM_SHOW, 0x50001)                \
  X(PTM_FORM_HIDE, 0x50002)                \
  X(PTM_FORM_GET_ORIGIN, 0x50003)          \
  X(PTM_CLASS_DESCRIBE_DATA, 0x50004)

// Module to host: global services and the blank window, sessions, calls, blanks,
// connections and the tariff channel.
#define PT_MODULE_MESSAGES(X)               \
  X(HCM_GLOBAL_KEY, 0x0001)                 \
  X(HCM_GLOBAL_ACTIVATE_CHECK, 0x0002)      \
  X(HCM_GLOBAL_GET_SESSION, 0x0003)         \
  X(HCM_GLOBAL_GET_CHANNEL_TEXT, 0x0004)    \
  X(HCM_GLOBAL_GET_VALUE, 0x0005)           \
  X(HCM_FORM_SHOWN, 0x0006)                 \
  X(HCM_FORM_HIDDEN, 0x0007)                \
  X(HCM_GLOBAL_OUTPUT_TEMPLATE, 0x0008)     \
  X(HCM_GLOBAL_OUTPUT_TEMPLATE_ID, 0x000B)  \
  X(HCM_SESSION_RELEASE, 0x10001)           \
  X(HCM_SESSION_GET_CALL, 0x10005)          \
  X(HCM_SESSION_TAKE_CALL, 0x10006)         \
  X(HCM_SESSION_ENTER, 0x10007)             \
  X(HCM_SESSION_LEAVE, 0x10008)             \
  X(HCM_SESSION_RETURN_TO_QUEUE, 0x1000B)   \
  X(HCM_SESSION_ATTACH_CALL, 0x1000C)       \
  X(HCM_SESSION_FIND_CHANNELS, 0x10015)     \
  X(HCM_SESSION_GET_SELECTED_CALL, 0x1001F) \
  X(HCM_CALL_GET_STATE, 0x20003)            \
  X(HCM_CALL_GET_LINK_STATE, 0x20004)       \
  X(HCM_CALL_GET_RETURN_FLAG, 0x20005)      \
  X(HCM_CALL_GET_LETTER, 0x20006)           \
  X(HCM_CALL_GET_VALUE_0B, 0x2000B)         \
  X(HCM_CALL_GET_TIME, 0x2000C)             \
  X(HCM_CALL_GET_CHANNEL, 0x2000D)          \
  X(HCM_CALL_GET_DIAL_TEXT, 0x2000E)        \
  X(HCM_CALL_GET_VALUE_0F, 0x2000F)         \
  X(HCM_CALL_GET_VALUE_10, 0x20010)         \
  X(HCM_CALL_GET_VALUE_13, 0x20013)         \
  X(HCM_CALL_SET_VALUE_14, 0x20014)         \
  X(HCM_CALL_GET_DIAL_ADDRESS, 0x20015)     \
  X(HCM_CALL_SET_DIAL_ADDRESS, 0x20016)     \
  X(HCM_CALL_SET_FLAG_18, 0x20018)          \
  X(HCM_CALL_IS_INCOMING, 0x20019)          \
  X(HCM_CALL_SET_VALUE_1C, 0x2001C)         \
  X(HCM_CALL_SET_FLAG_1D, 0x2001D)          \
  X(HCM_CALL_DISCONNECT, 0x2001E)           \
  X(HCM_CALL_ACTION_1F, 0x2001F)            \
  X(HCM_CALL_GET_TEXT_22, 0x20022)          \
  X(HCM_CALL_GET_VALUE_23, 0x20023)         \
  X(HCM_CALL_GET_CALLER_NUMBER, 0x20024)    \
  X(HCM_CALL_GET_TARIFF_DATA, 0x20025)      \
  X(HCM_CALL_GET_INFO_TEXT, 0x20026)        \
  X(HCM_BLANK_GET_ORDER_NO, 0x30001)        \
  X(HCM_BLANK_GET_ORDER_TIME, 0x30002)      \
  X(HCM_BLANK_NOTIFY, 0x30003)              \
  X(HCM_BLANK_GET_DATA, 0x30004)            \
  X(HCM_BLANK_SHOW_MESSAGE, 0x3000A)        \
  X(HCM_BLANK_GET_CALL, 0x3000E)            \
  X(HCM_BLANK_GET_CONN, 0x3000F)            \
  X(HCM_BLANK_ARCHIVE, 0x30015)             \
  X(HCM_BLANK_ANNUL, 0x30016)               \
  X(HCM_BLANK_POSTPONE, 0x30017)            \
  X(HCM_BLANK_DUPLICATE, 0x30018)           \
  X(HCM_BLANK_EXECUTE, 0x30019)             \
  X(HCM_BLANK_GET_TAR_ERROR, 0x3001A)       \
  X(HCM_BLANK_GET_INPUT_ZONE, 0x3001B)      \
  X(HCM_BLANK_GET_CALLER_NUMBER, 0x3001C)   \
  X(HCM_BLANK_GET_DATETIME, 0x3001D)        \
  X(HCM_BLANK_GET_ID, 0x3001E)              \
  X(HCM_CONN_GET_STATE, 0x40002)            \
  X(HCM_CONN_SET_LIMIT_NEAR, 0x40008)       \
  X(HCM_CONN_RELEASE, 0x4000E)              \
  X(HCM_TARIFF_REQUEST, 0x50001)            \
  X(HCM_TARIFF_ERROR_TEXT, 0x50002)

#define PT_MESSAGE_CONSTANT(name, code) name = code,
enum tPTHostMessage : uint32_t { PT_HOST_MESSAGES(PT_MESSAGE_CONSTANT) };
enum tPTModuleMessage : uint32_t { PT_MODULE_MESSAGES(PT_MESSAGE_CONSTANT) };
#undef PT_MESSAGE_CONSTANT

#define PT_MESSAGE_NAME_CASE(name, code) \
  case code:                             \
    return #name;
// The name of a host-to-module code, or nullptr for a code that the protocol does not have.
constexpr const char* HostMessageName(uint32_t code) {
  switch (code) {
    PT_HOST_MESSAGES(PT_MESSAGE_NAME_CASE)
    default:
      return nullptr;
  }
}
// The name of a module-to-host code, or nullptr for a code that the protocol does not have.
constexpr const char* ModuleMessageName(uint32_t code) {
  switch (code) {
    PT_MODULE_MESSAGES(PT_MESSAGE_NAME_CASE)
    default:
      return nullptr;
  }
}
#undef PT_MESSAGE_NAME_CASE
