/*
 * Lets behaviour code that knows controls only as references open the message window, the
 * drop-down list and the check list. Each override turns references back into widgets and the
 * spoken name into a QString, then passes everything on to a free function and returns its answer
 * unchanged.
 */
#include "forms/qt_modal_windows.h"

#include <QWidget>

#include "forms/message_form.h"
#include "forms/qt_form_controls.h"
#include "forms/qt_text.h"
#include "forms/show_list_form.h"

namespace {
class QtModalWindows : public ModalWindows {
 public:
  int32_t ShowMessageForm(std::string_view text, TMessageKind kind, TMessageButtons buttons,
                          int32_t seconds, uint16_t timeoutResult) override {
    // The leading :: picks the free function; without it the name would find this override, which
    // would call itself endlessly.
    return ::ShowMessageForm(text, kind, buttons, seconds, timeoutResult);
  }
  int32_t ShowDropDownList(ControlRef anchor, int dy, int dx, int width, int heightMode,
                           const StringList& items, int32_t index, ControlRef bounds,
                           std::string_view spokenName) override {
    return ::ShowDropDownList(WidgetOf(anchor), dy, dx, width, heightMode, items, index,
                              WidgetOf(bounds), ToQString(spokenName));
  }
  bool ShowCheckList(ControlRef anchor, int dy, int dx, int width, int heightMode,
                     StringList& items, ControlRef bounds, std::string_view spokenName) override {
    return ::ShowCheckList(WidgetOf(anchor), dy, dx, width, heightMode, items, WidgetOf(bounds),
                           ToQString(spokenName));
  }
};
}  // namespace

ModalWindows& QtModals() {
  // Built on the first call; later calls return the same object.
  static QtModalWindows modals;
  return modals;
}
