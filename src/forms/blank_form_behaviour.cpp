// The blank window's life with its blanks: binding and unbinding, the header, enabling by the
// blank's state, the history page, the stored-blank view, the commands of the blank menu, and
// what the window tells the host when it is shown, hidden, activated or left.
#include "forms/blank_form_behaviour.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "blank/blank_history.h"
#include "blank/blank_id.h"
#include "blank/blank_window.h"
#include "blank/rmt_blank.h"
#include "blank/rmt_blank_class.h"
#include "boundary/object_manager.h"
#include "boundary/registration.h"
#include "forms/blank_menu.h"
#include "forms/modal_windows.h"
#include "protocol/message_codes.h"
#include "protocol/window_messages.h"
#include "proxies/host_services.h"
#include "proxies/send_to_host.h"
#include "support/date_time.h"

namespace {
constexpr int kConfirmSeconds = 10;

const char* registeredPaymentTypeName() {
  return Registration.BlankClass ? Registration.BlankClass->GetPaymentTypeName() : "";
}

void tellHost(uint32_t code) { SendToHost(0, code, nullptr, nullptr); }

// Counts a load for as long as it lives, also when a call-out raises through it.
class LoadingScope {
 public:
  explicit LoadingScope(int& count) : FCount(count) { ++FCount; }
  ~LoadingScope() { --FCount; }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

 private:
  int& FCount;
};
}  // namespace

BlankFormBehaviour::BlankFormBehaviour(tBlankWindow& window, BlankFormView& view)
    : FWindow(window), FView(view) {}

BlankFormBehaviour::~BlankFormBehaviour() { LetGo(); }

void BlankFormBehaviour::Create() {
  tReentrantScope scope;
  FViewBlank.reset(CreateViewBlank());
  ClearControls();
  SelectFirstTab();
  SetHeader({}, {}, registeredPaymentTypeName());
}

void BlankFormBehaviour::LetGo() {
  if (FDestroying) return;
  FDestroying = true;
  tRMTBlank* bound = FBlank;
  FBlank = nullptr;
  if (bound && bound->Form() == &FWindow) bound->SetForm(nullptr);
  FExitHandlers.clear();
  FLastFocused = {};
  FViewBlank.reset();
}

bool BlankFormBehaviour::IsWindowVisible() const { return Controls().IsVisible(Parts().window); }

tRMTSession* BlankFormBehaviour::BlankSession() const {
  return FBlank ? FBlank->GetSession() : nullptr;
}

bool BlankFormBehaviour::StillShows(const tRMTBlank* blank) const {
  return blank && FBlank == blank && !blank->IsDestroyed();
}

tRMTBlank* BlankFormBehaviour::CreateViewBlank() {
  const auto* blankClass = dynamic_cast<const tRMTBlankClass*>(Registration.BlankClass);
  return blankClass ? blankClass->Create(0, 0, JoinBlankId(-1, -1)) : nullptr;
}

void BlankFormBehaviour::SetHeader(const std::string& orderNo, const std::string& date,
                                   const std::string& name) {
  Controls().SetText(Parts().orderNo, orderNo);
  Controls().SetText(Parts().date, date);
  Controls().SetText(Parts().paymentType, name);
  View().SetWindowTitle(name);
}

void BlankFormBehaviour::SetBlank(tRMTBlank* blank) {
  if (FDestroying) return;
  tReentrantScope scope;
  if (tRMTBlank* old = FBlank; old && old->Form() == &FWindow) {
    // Skipped while the fields are still being loaded (CommitInput asks).
    CommitInput();
    // An exit handler may have let the host unbind it meanwhile.
    if (old->Form() == &FWindow) old->SetForm(nullptr);
  }
  // The host may have destroyed the blank while it answered a call-out above (or one of
  // the caller's); a destroyed blank is never bound.
  if (blank && blank->IsDestroyed()) blank = nullptr;
  FBlank = blank;
  if (!blank) {
    ShowNoBlank();
    View().HideWindow();
    return;
  }
  ResetFields();
  ++FUpdating;
  std::optional<LoadingScope> loading(std::in_place, FLoading);
  FormControls& c = Controls();
  c.SetEnabled(Parts().window, true);
  c.SetEnabled(Parts().tabStrip, true);
  c.SetEnabled(Parts().pages, true);
  if (blank == FViewBlank.get()) {
    SetReadOnlyLook(true);
    FMenuActive = false;
  } else {
    c.SetEnabled(Parts().header, true);
    FMenuActive = true;
  }
  if (!c.IsHidden(Parts().tabStrip)) SelectFirstTab();
  blank->SetForm(&FWindow);
  SetHeader(std::to_string(blank->GetOrderNo()),
            FormatDateTime("DD\".\"MM\".\"YYYY HH\":\"NN", blank->GetOrderTime()),
            blank->BlankClass().GetPaymentTypeName());
  RefreshForm();
  loading.reset();
  UpdateMenu();
  SetUpdating(FUpdating - 1);
  // A call-out above may have let the host destroy the blank or bind another one.
  if (!StillShows(blank)) return;
  blank->CountShow();
  View().ShowWindow();
}

void BlankFormBehaviour::ShowNoBlank() {
  ResetFields();
  FMenuActive = false;
  SetHeader({}, {}, registeredPaymentTypeName());
  View().ShowSourceSign(0, std::nullopt);
  ClearHistoryView();
  FormControls& c = Controls();
  c.SetEnabled(Parts().window, true);
  c.SetEnabled(Parts().tabStrip, true);
  c.SetEnabled(Parts().pages, true);
  SetReadOnlyLook(false);
  SelectFirstTab();
}

void BlankFormBehaviour::SetReadOnlyLook(bool readOnly) {
  FormControls& c = Controls();
  c.SetEnabled(Parts().header, !readOnly);
  c.SetEnabled(Parts().mainFields, !readOnly);
  c.SetEnabled(Parts().addFields, !readOnly);
  c.SetEnabled(Parts().historyPage, true);
}

void BlankFormBehaviour::ShowMenuState(bool enabled) {
  for (const BlankMenuItem& item : BlankMenuItems())
    View().ShowMenuItem(item.command, enabled, enabled);
}

void BlankFormBehaviour::UpdateEnabledState() {
  if (!FBlank) return;
  bool readOnly = FBlank == FViewBlank.get();
  if (!readOnly) {
    const int32_t status = FBlank->GetStatus();
    readOnly = status == bsArchived || status == bsAnnulled;
  }
  if (readOnly) Controls().SetEnabled(Parts().tabStrip, true);
  Controls().SetEnabled(Parts().pages, true);
  SetReadOnlyLook(readOnly);
  FMenuItemsEnabled = !readOnly;
  ShowMenuState(!readOnly);
}

void BlankFormBehaviour::ShowSourceSign() {
  if (!FBlank) return;
  tRMTBlank& blank = *FBlank;
  constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255};
  if (blank.GetSession()) {
    uint8_t code = 0xF7;
    // The session is asked through its own handle: not for a blank the host destroyed while
    // it answered about the connection.
    if (blank.GetConnection()) {
      code = 0xF6;
    } else if (!blank.IsDestroyed() && blank.GetSessionCall()) {
      code = 0xF1;
    } else if (blank.GetCall('A') || blank.GetCall('B')) {
      code = 0xF5;
    }
    View().ShowSourceSign(code, kBlack);
    return;
  }
  switch (blank.GetStatus()) {
    case bsAnnulled:
      View().ShowSourceSign(0xFD, kRed);
      break;
    case bsArchived:
      View().ShowSourceSign(0x34, kBlue);
      break;
    default:
      View().ShowSourceSign(0, std::nullopt);
  }
}

// A history the view shows already stays as it is, scrolled where the operator left it: the
// window refreshes on every event of the order, and most leave the history alone. A history
// that only grew at its end (a call event adds the newest entry) gets just the new entries,
// laid out as a whole fill would lay them out; any other change fills the view anew.
void BlankFormBehaviour::ShowHistory(const tBlankHistory& history) {
  const std::vector<std::string>& lines = history.Lines();
  if (FHistoryShown && FShownHistory == lines) return;
  const bool grew = FHistoryShown && lines.size() > FShownHistory.size() &&
                    std::equal(FShownHistory.begin(), FShownHistory.end(), lines.begin());
  if (!grew) FShownHistory.clear();
  std::vector<HistoryLine> added;
  for (int i = int(FShownHistory.size()); i < history.Count(); ++i) {
    TDateTime time = 0;
    std::string text;
    history.Get(i, time, text);
    const int day = int(time);
    if (i == 0 || day != FShownHeadingDay) {
      added.push_back({FormatDateTime("DD MMMM YYYY", time), true});
      FShownHeadingDay = day;
    }
    added.push_back({"    " + FormatDateTime("HH:NN:SS ", time) + text, false});
  }
  FShownHistory.insert(FShownHistory.end(), lines.begin() + ptrdiff_t(FShownHistory.size()),
                       lines.end());
  FHistoryShown = true;
  View().ShowHistory(added, grew);
}

void BlankFormBehaviour::ClearHistoryView() {
  View().ShowHistory({}, false);
  FShownHistory.clear();
  FHistoryShown = false;
}

void BlankFormBehaviour::LoadFields() {
  if (FBlank) ShowHistory(FBlank->History());
}

void BlankFormBehaviour::RefreshForm() {
  ++FUpdating;
  {
    LoadingScope loading(FLoading);
    ShowSourceSign();
    LoadFields();
    UpdateEnabledState();
  }
  SetUpdating(FUpdating - 1);
}

void BlankFormBehaviour::RefreshAll() {
  ++FUpdating;
  RefreshForm();
  UpdateMenu();
  SetUpdating(FUpdating - 1);
}

void BlankFormBehaviour::CommitInput() {
  if (FLoading > 0 || FDestroying) return;
  const ControlRef active = Controls().Focused();
  if (!active || !Controls().IsEnabled(active)) return;
  ControlRef none;
  FireExitHandler(active, erCommit, none);
}

void BlankFormBehaviour::FocusField(int) {}

bool BlankFormBehaviour::TakesInput(ControlRef control) const {
  if (!control || !Controls().IsEnabled(control)) return false;
  return !(Controls().Kind(control) == ControlKind::Edit && Controls().IsReadOnly(control));
}

bool BlankFormBehaviour::Usable(ControlRef control) const {
  return control && Controls().IsVisible(control) && Controls().IsEnabled(control);
}

void BlankFormBehaviour::DoActivated() { View().Activated(); }

bool BlankFormBehaviour::IsEditModified(ControlRef control) const {
  return Controls().Kind(control) == ControlKind::Edit && Controls().IsModified(control) && FBlank;
}

void BlankFormBehaviour::ClearControls() {
  FormControls& c = Controls();
  ForEachControl([&c](ControlRef control) {
    switch (c.Kind(control)) {
      case ControlKind::Edit:
      case ControlKind::Memo:
      case ControlKind::RichText:
        c.SetText(control, {});
        break;
      case ControlKind::ListBox:
      case ControlKind::CheckList:
        c.SetItems(control, {});
        break;
      default:
        break;
    }
  });
}

bool BlankFormBehaviour::RegisterExitHandler(ControlRef control, ExitHandler handler) {
  if (!handler || !control) return false;
  FExitHandlers[control] = std::move(handler);
  return true;
}

void BlankFormBehaviour::FireExitHandler(ControlRef control, TExitReason reason, ControlRef& param) {
  if (auto it = FExitHandlers.find(control); it != FExitHandlers.end()) {
    const ExitHandler handler = it->second;  // a handler may register anew
    try {
      handler(control, reason, param);
    } catch (...) {
    }
  }
  if (FLastFocused == control) FLastFocused = {};
}

void BlankFormBehaviour::ControlDestroyed(ControlRef control) {
  FExitHandlers.erase(control);
  if (FLastFocused == control) FLastFocused = {};
}

void BlankFormBehaviour::FocusChanged(ControlRef now) {
  if (FDestroying || !now) return;
  tReentrantScope scope;
  if (FLastFocused && FLastFocused != now) {
    ControlRef none;
    FireExitHandler(FLastFocused, erCommit, none);
  }
  FLastFocused = now;
}

void BlankFormBehaviour::RunCommand(tBlankCommand command) {
  tReentrantScope scope;
  tRMTBlank* blank = FBlank;
  if (!blank) return;
  // The question's own loop lets the host destroy the blank or bind another: a yes then
  // counts for nothing.
  auto confirm = [this, blank](const std::string& question) {
    const int32_t answer = View().Modals().ShowMessageForm(
        question, mkWarning, MessageButtons({mbOK, mbCancel}), kConfirmSeconds, mrCancel);
    return answer == mrOk && StillShows(blank);
  };
  RunBlankCommand(FWindow, command, confirm);
}

void BlankFormBehaviour::ShowStored(const uint8_t* data, int32_t length) {
  tReentrantScope scope;
  if (!data || length <= 0) {
    // Nothing to show: a bound blank stays as it is, its fields with what the operator typed
    // (they are committed into it later, so emptying them here would empty the order); with
    // none bound the window shows empty.
    if (!FBlank) ShowNoBlank();
    View().ShowWindow();
    return;
  }
  SetBlank(nullptr);
  if (!FViewBlank) FViewBlank.reset(CreateViewBlank());
  if (!FViewBlank) return;
  const char* text = reinterpret_cast<const char*>(data);
  FViewBlank->LoadFromText(std::string(text, strnlen(text, size_t(length))));
  FViewBlank->SetViewOnly(true);
  SetBlank(FViewBlank.get());
  // The host may have bound a blank of its own while it was told the window shows.
  if (CurrentBlank() != FViewBlank.get()) return;
  FormControls& c = Controls();
  c.SetEnabled(Parts().window, true);
  c.SetEnabled(Parts().tabStrip, true);
  c.SetEnabled(Parts().pages, true);
  SetReadOnlyLook(true);
}

void BlankFormBehaviour::Hide() {
  tReentrantScope scope;
  View().HideWindow();
  if (FBlank) SetBlank(nullptr);
}

void BlankFormBehaviour::GetOrigin(int32_t& x, int32_t& y) {
  const ScreenArea panel = Controls().ScreenRect(Parts().mainPanel);
  x = panel.left + 3;
  y = panel.top + 3;
}

void BlankFormBehaviour::SelectFirstTab() {
  if (!Controls().Items(Parts().tabStrip).empty()) Controls().SetItemIndex(Parts().tabStrip, 0);
  Controls().SetItemIndex(Parts().pages, 0);
}

void BlankFormBehaviour::TurnPage(int32_t wParam) {
  FormControls& c = Controls();
  const int count = int(c.Items(Parts().tabStrip).size());
  if (count < 2) return;
  const int step = wParam == 0 ? 1 : count - 1;
  const int current = std::max(0, c.ItemIndex(Parts().tabStrip));
  c.SetItemIndex(Parts().tabStrip, (current + step) % count);
  // Pages turn from the keyboard: the keyboard goes along to the page shown, to its first
  // control that takes Tab (leaving the last one commits it, as any focus change does).
  const ControlRef page = Parts().Page(c.ItemIndex(Parts().pages));
  const ControlRef focused = c.Focused();
  if (page && !(focused && c.Contains(page, focused))) FocusFirstControl(page);
}

void BlankFormBehaviour::FocusFirstControl(ControlRef area) {
  const ControlRef first = NextTabStop(area, true, [this, area](ControlRef c) {
    return Controls().Contains(area, c) && Controls().IsVisible(c) && TakesInput(c);
  });
  if (first) Controls().Focus(first, FocusReason::Tab);
}

void BlankFormBehaviour::Shown() {
  if (FDestroying) return;
  tReentrantScope scope;
  tellHost(HCM_FORM_SHOWN);
  SelectFirstTab();
  FocusFirstControl(Parts().window);
}

void BlankFormBehaviour::Hidden() {
  if (FDestroying) return;
  tReentrantScope scope;
  SetBlank(nullptr);
  tellHost(HCM_FORM_HIDDEN);
}

void BlankFormBehaviour::Activated() {
  if (FDestroying) return;
  tReentrantScope scope;
  if (HostActivateCheck() == 0) {
    View().RaiseWindow();
    DoActivated();
  }
}

void BlankFormBehaviour::Deactivated() {
  if (FDestroying || !FBlank) return;
  tReentrantScope scope;
  SetBlank(nullptr);
}

void BlankFormBehaviour::WindowMessage(uint32_t message, int32_t wParam) {
  if (FDestroying) return;
  if (message == WM_NEXTPAGE) TurnPage(wParam);
}

void BlankFormBehaviour::ContextMenu(int x, int y) { PopupBlankMenu(x, y); }

void BlankFormBehaviour::PopupBlankMenu(int x, int y) {
  if (!FMenuActive) return;
  UpdateMenu();
  View().PopupBlankMenu(x, y);
}
