// ListFormView: what the drop-down list's behaviour asks of a toolkit's list window: its two
// lists, the sizes it was designed with (scaled for the screen), the width of a text in the
// lists' font, its place on the screen, and its modal loop.
#pragma once

#include <string_view>

#include "forms/control_ref.h"
#include "forms/form_controls.h"

struct ListFormParts {
  ControlRef window;      // ShowListForm
  ControlRef items;       // lbItems, the single-choice list
  ControlRef checkItems;  // clbItems, the list with a check box per item
};

class ListFormView {
 public:
  virtual ~ListFormView() = default;

  virtual FormControls& Controls() = 0;
  virtual const ListFormParts& Parts() const = 0;
  // The height of one row and the window's designed width, both scaled for the screen.
  virtual int ItemHeight() const = 0;
  virtual int DesignedWidth() const = 0;
  // The width of a text in the lists' font.
  virtual int TextWidth(std::string_view text) const = 0;
  // The window's size and place on the screen.
  virtual void Place(const ScreenArea& area) = 0;
  // Shows the window modally; true when it closed with OK.
  virtual bool RunModal() = 0;
  // Ends the modal loop with OK or Cancel.
  virtual void Close(bool ok) = 0;
};
