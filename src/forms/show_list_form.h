// TShowListForm: the drop-down list on Qt, a small borderless modal window that pops up
// beside a field, and the two calls that build, place and show it: ShowDropDownList (one
// choice) and ShowCheckList (ticks). Each call makes a new window and frees it before it
// returns. What the list does is its behaviour's (ListFormBehaviour); the window creates the
// lists, runs the loop and passes on keys, the press on the list and the activation.
#pragma once

#include <QDialog>
#include <QPointer>
#include <cstdint>

#include "forms/list_form_behaviour.h"
#include "forms/list_form_view.h"
#include "forms/qt_form_controls.h"
#include "support/string_list.h"

class QListWidget;
class QWindow;

class TShowListForm : public QDialog, protected ListFormView {
  Q_OBJECT

 public:
  TShowListForm();

  ListFormBehaviour& Behaviour() { return FBehaviour; }
  // The window the list opens from: it may keep the activation while the list is open.
  void OpensFrom(QWindow* window);

  QListWidget* Items() const { return FItems; }
  QListWidget* CheckItems() const { return FCheckItems; }
  QListWidget* VisibleList() const;
  int ItemHeight() const override { return FItemHeight; }
  double ScaleFactor() const { return FScale; }

 protected:
  // ListFormView.
  FormControls& Controls() override { return FControls; }
  const ListFormParts& Parts() const override { return FParts; }
  int DesignedWidth() const override { return FDesignedWidth; }
  int TextWidth(std::string_view text) const override;
  void Place(const ScreenArea& area) override;
  bool RunModal() override;
  void Close(bool ok) override;

  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FocusWindowChanged(QWindow* focused);

  QtFormControls FControls{*this};
  ListFormParts FParts;
  ListFormBehaviour FBehaviour{*this};
  QListWidget* FItems = nullptr;
  QListWidget* FCheckItems = nullptr;
  QPointer<QWindow> FOpenedOver;
  int FItemHeight = 16;
  int FDesignedWidth = 269;
  double FScale = 1.0;
};

// Sizes and placement shared by both calls (see ListPlacement), with Qt's controls.
struct TListPlacement {
  QWidget* anchor = nullptr;
  int dy = 0;
  int dx = 0;
  int width = 0;
  int heightMode = 0;
  QWidget* bounds = nullptr;
};

// The chosen index, or -1 (ListFormBehaviour::ShowDropDown). A press outside the list, or
// another window than the anchor's taking the activation, closes it as Esc does. spokenName
// names the list for a screen reader; empty: the anchor's accessible name.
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
