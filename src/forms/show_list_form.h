// TShowListForm: the small borderless modal list that pops up beside a field, and the two
// calls that build, place and show it: ShowDropDownList (one choice) and ShowCheckList
// (ticks). Each call makes a new window and frees it before it returns.
#pragma once

#include <QDialog>
#include <QPointer>
#include <cstdint>

#include "support/string_list.h"

class QListWidget;
class QWindow;

class TShowListForm : public QDialog {
  Q_OBJECT

 public:
  TShowListForm();

  // Fills the visible list with the items (none: cleared); the height follows the rows:
  // item height x (items + 1), at least 3 rows.
  void SetListItems(const StringList* items);
  // The visible list's selected index; -1 when none or no list is visible.
  int32_t GetSelectedIndex() const;
  // Shows the check list in place of the single-choice list.
  void UseCheckList();
  // The window the list opens from: it may keep the activation while the list is open.
  void OpensFrom(QWindow* window);

  QListWidget* Items() const { return FItems; }
  QListWidget* CheckItems() const { return FCheckItems; }
  QListWidget* VisibleList() const;
  int32_t ResultIndex() const { return FResultIndex; }
  int ItemHeight() const { return FItemHeight; }
  double ScaleFactor() const { return FScale; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Confirm();
  void FocusWindowChanged(QWindow* focused);

  QListWidget* FItems = nullptr;
  QListWidget* FCheckItems = nullptr;
  int32_t FResultIndex = -1;
  QPointer<QWindow> FOpenedOver;
  int FItemHeight = 16;
  double FScale = 1.0;
};

// Sizes and placement shared by both calls (see ShowDropDownList).
struct TListPlacement {
  QWidget* anchor = nullptr;
  int dy = 0;
  int dx = 0;
  int width = 0;
  int heightMode = 0;
  QWidget* bounds = nullptr;
};

// With an anchor, (dx, dy) is a point in its client area, else on the screen. width >= 0:
// that width; -2 with an anchor: the anchor's; -1: the widest item; else the designed one.
// heightMode -3 or -4 with an anchor opens the list above the point. The window stays inside
// bounds' client area (or the screen): shortened, and moved down or right only at the top or
// left. Answers the chosen index, or -1. A press outside the list, or another window than
// the anchor's taking the activation, closes it as Esc does.
// spokenName names the list for a screen reader; empty: the anchor's accessible name.
int32_t ShowDropDownList(QWidget* anchor, int dy, int dx, int width, int heightMode,
                         const StringList& items, int32_t index, QWidget* bounds,
                         const QString& spokenName = QString());
// Ticks the items whose number is 1; on OK every number becomes 1 (ticked) or 0 and the
// answer is true; otherwise the items stay as they were.
bool ShowCheckList(QWidget* anchor, int dy, int dx, int width, int heightMode, StringList& items,
                   QWidget* bounds, const QString& spokenName = QString());

// Builds and places the window without showing it: what both calls do first, for tests.
TShowListForm* CreateListForm(const TListPlacement& placement, const StringList& items,
                              bool checkList);
