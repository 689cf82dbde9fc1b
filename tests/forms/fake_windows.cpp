/*
 * Stands in for the module's windows in tests by recording what is shown and by building control
 * trees with fixed names and places. The three modal calls each fill an OpenedModal and pass it to
 * Run, which stores it and lets the next scripted answer decide the result. The view constructors
 * add parents before their children and collect the references for the behaviour last, since those
 * are looked up by name. A window that is shown or hidden passes the change on to its behaviour,
 * which must be attached by then.
 */
#include "fake_windows.h"

#include "boundary/object_manager.h"

// The window is recorded before an answer is looked for, so a test finds it in opened even when
// nothing was scripted and the caller's unanswered value comes back.
int32_t FakeModals::Run(const OpenedModal& modal, StringList* items, int32_t unanswered) {
  opened.push_back(modal);
  tReentrantScope scope;  // the host may call in while the window's loop runs
  if (answers.empty()) return unanswered;
  // The answer is copied and taken off the queue before it runs, so an answer that opens a further
  // modal window gets the next one in the queue and not itself again.
  const Answer answer = answers.front();
  answers.pop_front();
  return answer(opened.back(), items);
}

int32_t FakeModals::ShowMessageForm(std::string_view text, TMessageKind kind,
                                    TMessageButtons buttons, int32_t seconds,
                                    uint16_t timeoutResult) {
  OpenedModal modal;
  modal.text = text;
  modal.messageKind = kind;
  modal.buttons = buttons;
  modal.seconds = seconds;
  modal.timeoutResult = timeoutResult;
  return Run(modal, nullptr, timeoutResult);
}

int32_t FakeModals::ShowDropDownList(ControlRef anchor, int dy, int dx, int width, int heightMode,
                                     const StringList& items, int32_t index, ControlRef bounds,
                                     std::string_view spokenName) {
  OpenedModal modal;
  modal.kind = OpenedModal::DropDownList;
  modal.text = spokenName;
  modal.anchor = anchor;
  modal.bounds = bounds;
  modal.dy = dy, modal.dx = dx, modal.width = width, modal.heightMode = heightMode;
  modal.items.assign(items.begin(), items.end());
  modal.index = index;
  // Null items mean that an answer has nothing to tick here; it can only return an index, and
  // without an answer the -1 stands for a cancelled list.
  const int32_t chosen = Run(modal, nullptr, -1);
  // An answer beyond the list counts as a cancel: with three items 2 is returned as it is, while 3
  // becomes -1.
  return chosen >= 0 && size_t(chosen) < items.Count() ? chosen : -1;
}

bool FakeModals::ShowCheckList(ControlRef anchor, int dy, int dx, int width, int heightMode,
                               StringList& items, ControlRef bounds, std::string_view spokenName) {
  OpenedModal modal;
  modal.kind = OpenedModal::CheckList;
  modal.text = spokenName;
  modal.anchor = anchor;
  modal.bounds = bounds;
  modal.dy = dy, modal.dx = dx, modal.width = width, modal.heightMode = heightMode;
  modal.items.assign(items.begin(), items.end());
  // The numbers are recorded raw, before any answer runs, so a test can tell a 7 given by the
  // caller from a plain 0 or 1.
  for (size_t i = 0; i < items.Count(); ++i) modal.ticks.push_back(items.Data(i));
  // An answer ticks a copy; only a confirmed list gives its ticks back.
  StringList ticked = items;
  const bool confirmed = Run(modal, &ticked, 0) != 0;
  if (confirmed) {
    // Confirming normalises the numbers: 1 stays 1 and anything else, such as 7, becomes 0. Only
    // numbers are copied back, and only for the rows the caller had, so texts or rows changed by
    // an answer are dropped.
    for (size_t i = 0; i < items.Count(); ++i) items.SetData(i, ticked.Data(i) == 1 ? 1 : 0);
  }
  return confirmed;
}

// The form's name becomes the window's own name among the controls, which is why the window is
// looked up by formName below.
FakeBlankFormView::FakeBlankFormView(const std::string& formName) : controls(formName) {
  FakeControls& c = controls;
  c.Window().rect = {100, 50, 439, 522};
  c.Add("", "MainPanel", ControlKind::Container, {0, 0, 431, 512});
  c.Add("MainPanel", "pnlHeader", ControlKind::Container, {2, 2, 427, 51});
  c.Add("pnlHeader", "lblSource", ControlKind::Label, {2, 0, 28, 51});
  c.Add("pnlHeader", "lblDate", ControlKind::Label, {34, 4, 118, 16});
  c.Add("pnlHeader", "lblPaymType", ControlKind::Label, {34, 24, 118, 16});
  c.Add("pnlHeader", "lblNo", ControlKind::Label, {160, 10, 16, 20}, "№");
  c.Add("pnlHeader", "lblNOrder", ControlKind::Label, {178, 10, 60, 20});
  c.Add("MainPanel", "pcPages", ControlKind::Pages, {2, 53, 427, 400}).index = 0;
  for (const char* page : {"tsMainFields", "tsAddFields", "tsHistory"})
    c.Add("pcPages", page, ControlKind::Container, {0, 0, 427, 400});
  // This local name hides the view's history member, the vector of lines, until the constructor
  // ends.
  FakeControl& history = c.Add("tsHistory", "edHistory", ControlKind::RichText, {0, 0, 427, 400});
  history.readOnly = true;
  FakeControl& tabs = c.Add("MainPanel", "tbsPages", ControlKind::TabStrip, {2, 460, 300, 22});
  tabs.items = {" Осн.поля", " Доп.поля", " История "};
  tabs.index = 0;
  // The strip keeps the address of pcPages, so pcPages has to be added first and must not move
  // when more controls are added later. Both start at index 0, the first page.
  tabs.pages = &c.Get("pcPages");
  // The references are matched to the members of BlankFormParts by position alone, so a change of
  // order there has to be repeated here.
  parts = {c.Ref(formName),   c.Ref("MainPanel"),    c.Ref("pnlHeader"), c.Ref("lblDate"),
           c.Ref("lblPaymType"), c.Ref("lblNOrder"), c.Ref("tbsPages"),  c.Ref("pcPages"),
           c.Ref("tsMainFields"), c.Ref("tsAddFields"), c.Ref("tsHistory"), c.Ref("edHistory")};
}

// Only a real change reaches the behaviour: showing a visible window does nothing. The flag is
// cleared first, so Shown already finds the window visible.
void FakeBlankFormView::ShowWindow() {
  if (!controls.Window().hidden) return;
  controls.Window().hidden = false;
  behaviour->Shown();
}

// The mirror of ShowWindow: a second call is ignored, and Hidden runs with the flag already set.
void FakeBlankFormView::HideWindow() {
  if (controls.Window().hidden) return;
  controls.Window().hidden = true;
  behaviour->Hidden();
}

// Without a colour the code changes but the colour of the earlier call stays.
void FakeBlankFormView::ShowSourceSign(uint8_t code, std::optional<Rgb> colour) {
  signCode = code;
  if (colour) signColour = *colour;
}

// Without append an empty list clears what was shown; with append it changes nothing.
void FakeBlankFormView::ShowHistory(const std::vector<HistoryLine>& lines, bool append) {
  if (!append) history.clear();
  history.insert(history.end(), lines.begin(), lines.end());
}

namespace {
// A field as the real windows make theirs: a label with an accelerator before it.
void labelled(FakeControls& c, const std::string& parent, const std::string& label,
              const char* caption, const std::string& field, ControlKind kind, ScreenArea place) {
  // The label takes its top and height from the field's place, so the two stand on one line: a
  // field at 100, 330 with height 22 gets its label at 6, 330 with height 22.
  FakeControl& l = c.Add(parent, label, ControlKind::Label, {6, place.top, 90, place.height}, caption);
  l.focusControl = &c.Add(parent, field, kind, place);
}
}  // namespace

// The base class has already built the view and its pages, so the fields can be put on
// tsMainFields here. They must all exist before Start, which lets the behaviour do its part of the
// creation.
FakeTestForm::FakeTestForm() {
  FakeControls& c = view.controls;
  // The first pair is spelled out because the type of the whole list is deduced from it; the bare
  // braces after it could not give one.
  for (auto [name, top] : {std::pair{"edFirst", 10}, {"edSecond", 40}, {"edThird", 70}})
    c.Add("tsMainFields", name, ControlKind::Edit, {100, top, 200, 22});
  labelled(c, "tsMainFields", "lblDateField", "&7.Дата", "edDate", ControlKind::Edit, {100, 100, 200, 22});
  FakeControl& notes = c.Add("tsMainFields", "edNotes", ControlKind::Memo, {100, 130, 200, 60});
  notes.wantsTab = notes.wantsEnter = true;
  c.Add("tsMainFields", "btnCheck", ControlKind::PushButton, {100, 200, 100, 24}, "&Проверить");
  c.Add("tsMainFields", "rbUrgent", ControlKind::RadioButton, {100, 230, 100, 20}, "&Срочный");
  c.Add("tsMainFields", "cbNotify", ControlKind::CheckBox, {210, 230, 100, 20}, "&Уведомить");
  c.Add("tsMainFields", "gbParty", ControlKind::GroupBox, {10, 260, 300, 60}, "&Абонент");
  c.Add("gbParty", "edParty", ControlKind::Edit, {90, 25, 200, 22});
  labelled(c, "tsMainFields", "lblOff", "&Выкл.", "edOff", ControlKind::Edit, {100, 330, 200, 22});
  c.Get("edOff").enabled = false;
  Start();
  for (const char* field : {"edFirst", "edSecond", "edThird", "edDate"}) {
    // Only these four fields record their exits; leaving edNotes, edParty or edOff adds nothing to
    // exits. The handlers are registered after Start, on a behaviour that has been created.
    behaviour().RegisterExitHandler(
        Ref(field), [this](ControlRef sender, TExitReason reason, ControlRef& param) {
          const std::string name = FakeControls::Of(sender).name;
          // Every reason other than erNavigate is recorded as a commit.
          exits.push_back(name + (reason == erNavigate ? " navigate" : " commit"));
          // The target is changed only when edFirst is left by navigation and a test has set
          // enterTarget; otherwise param stays as the behaviour passed it.
          if (reason == erNavigate && name == "edFirst" && !enterTarget.empty())
            param = Ref(enterTarget);
        });
  }
}

// The base constructor has run by now, so MainPanel, the pages and edHistory exist and can be used
// as parents or listed in the tab order.
FakeServiceFormView::FakeServiceFormView() : FakeBlankFormView("fmServiceExMTF") {
  FakeControls& c = controls;
  // Builds one party's section, with places counted from the section's own corner. The sections
  // are 70 high and start at 0 and 70, so pnlServices follows at 140, and with its height of 117
  // pnlPayment begins at 257.
  const auto party = [&c](const char* section, int top, const char* heading, const char* phoneLabel,
                          const char* phoneCaption, const char* phones, const char* channelLabel,
                          const char* channel, const char* arrow) {
    c.Add("tsMainFields", section, ControlKind::Container, {0, top, 427, 70});
    c.Add(section, std::string(section) + "Heading", ControlKind::Label, {0, 0, 427, 15}, heading);
    labelled(c, section, phoneLabel, phoneCaption, phones, ControlKind::Edit, {100, 18, 318, 20});
    labelled(c, section, channelLabel, "    Канал", channel, ControlKind::Edit, {100, 44, 296, 20});
    c.Add(section, arrow, ControlKind::Label, {400, 44, 18, 20}, "\xF2");
  };
  party("pnlCalling", 0, "--Вызывающая сторона--", "lblLocPhones", "&1.Телефон", "edLocPhones",
        "lblChA", "edChA", "lChADropDown");
  party("pnlCalled", 70, "--Вызываемая сторона--", "lblDestPhones", "&2.Телефон", "edDestPhones",
        "lblChB", "edChB", "lChBDropDown");
  c.Add("tsMainFields", "pnlServices", ControlKind::Container, {0, 140, 427, 117});
  labelled(c, "pnlServices", "lblOrderDate", "&7.Дата", "meOrderDate", ControlKind::Edit, {62, 18, 110, 20});
  labelled(c, "pnlServices", "lblOrderTime", "&8.Время", "meOrderTime", ControlKind::Edit, {62, 44, 110, 20});
  labelled(c, "pnlServices", "lblZakDur", "&9.Длит.", "meZakDur", ControlKind::Edit, {62, 70, 110, 20});
  // The duration field and its label start hidden together, so a test sees them only if something
  // shows them.
  c.Get("lblZakDur").hidden = c.Get("meZakDur").hidden = true;
  c.Add("pnlServices", "gbSLNotes", ControlKind::GroupBox, {182, 16, 241, 99}, "&Отметки");
  c.Add("gbSLNotes", "lbxSLNotes", ControlKind::ListBox, {4, 14, 233, 80});
  c.Add("tsMainFields", "pnlPayment", ControlKind::Container, {0, 257, 427, 54});
  for (auto [name, top] : {std::pair{"lblTalkInfo", 16}, {"lblTalkDate", 34}, {"lblMaxDuration", 16}})
    c.Add("pnlPayment", name, ControlKind::Label, {0, top, 213, 18});
  c.Add("tsAddFields", "gbNotes", ControlKind::GroupBox, {4, 52, 419, 344}, "&Заметки");
  c.Add("gbNotes", "mmNotes", ControlKind::Memo, {4, 14, 411, 326}).wantsEnter = true;
  FakeControl& panel = c.Add("MainPanel", "wbAccountInfo", ControlKind::RichText, {2, 53, 427, 60});
  panel.readOnly = true;
  // The order is given by name once every control exists. It runs across the pages and ends with
  // edHistory and wbAccountInfo, whatever the order in which they were added.
  c.SetTabOrder({"edLocPhones", "edChA", "edDestPhones", "edChB", "meOrderDate", "meOrderTime",
                 "meZakDur", "lbxSLNotes", "mmNotes", "edHistory", "wbAccountInfo"});
  // As with parts, position decides which member gets which control; both parties follow the same
  // pattern of phones, channel label, channel and arrow.
  serviceParts = {c.Ref("edLocPhones"), c.Ref("lblChA"),       c.Ref("edChA"),       c.Ref("lChADropDown"),
                  c.Ref("edDestPhones"), c.Ref("lblChB"),      c.Ref("edChB"),       c.Ref("lChBDropDown"),
                  c.Ref("meOrderDate"), c.Ref("meOrderTime"),  c.Ref("lblZakDur"),   c.Ref("meZakDur"),
                  c.Ref("lbxSLNotes"),  c.Ref("lblTalkInfo"),  c.Ref("lblTalkDate"), c.Ref("lblMaxDuration"),
                  c.Ref("mmNotes"),     c.Ref("wbAccountInfo")};
}
