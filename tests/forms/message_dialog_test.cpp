// Tests of the message dialog's rules without a display: the buttons' order and roles, the
// captions copied from the message table at each construction, the layout in dialog units,
// the font's size on narrow screens, Escape, and the countdown.
#include "forms/message_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/message_table.h"

namespace {
// Checks the dialog's rules as plain functions of a button set, given as a bit mask, and its
// behaviour as an object that talks to a view. Buttons are turned into names so that the expected
// values read as text. The behaviour tests hand MessageDialogBehaviour a recording view and drive
// it by Tick, KeyDown and ButtonPressed, so they need no window and no timer. Captions are read
// from a shared copy, so a change in the message table shows only after the next
// CopyMessageCaptions.
std::string Names(TMessageButtons set) {
  std::string s;
  for (const TMessageButton b : ButtonsOf(set)) s += (s.empty() ? "" : ",") + std::string(MessageButtonRowOf(b).name);
  return s;
}

std::string NameOf(std::optional<TMessageButton> b) { return b ? MessageButtonRowOf(*b).name : ""; }

// Neither order nor roles follow the order in which the buttons are given: {No, Yes} lists Yes
// first. OK is preferred to Yes as the default even though Yes precedes it, and Cancel is
// preferred to No. A set such as Abort and Ignore has neither role, which NameOf turns into an
// empty string.
TEST(MessageDialogRules, ButtonsComeInTheirOwnOrderWithDefaultAndCancelRoles) {
  const struct {
    TMessageButtons set;
    const char* order;
    const char* defaultButton;
    const char* cancelButton;
  } cases[] = {
      {MessageButtons({mbCancel, mbOK}), "OK,Cancel", "OK", "Cancel"},
      {MessageButtons({mbNo, mbYes}), "Yes,No", "Yes", "No"},
      {MessageButtons({mbIgnore, mbRetry, mbAbort}), "Abort,Retry,Ignore", "Retry", ""},
      {MessageButtons({mbYes, mbOK, mbNo}), "Yes,No,OK", "OK", "No"},
      {MessageButtons({mbAbort, mbIgnore}), "Abort,Ignore", "", ""},
      {0, "", "", ""},
      {0xF800, "", "", ""},  // bits above Help stand for no button
      {0x07FF, "Yes,No,OK,Cancel,Abort,Retry,Ignore,All,NoToAll,YesToAll,Help", "OK", "Cancel"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Names(c.set), c.order) << std::hex << c.set;
    EXPECT_EQ(NameOf(DefaultButtonOf(c.set)), c.defaultButton) << std::hex << c.set;
    EXPECT_EQ(NameOf(CancelButtonOf(c.set)), c.cancelButton) << std::hex << c.set;
  }
}

TEST(MessageDialogRules, CaptionsAndTitlesComeFromTheTableAtEachConstruction) {
  CopyMessageCaptions();
  // Indexed by the button's own value, so these must stay in the order of TMessageButton.
  const char* captions[] = {"Да",           "Нет",         "OK",         "Отмена",
                            "Прервать",     "Повтор",      "Пропустить", "Все",
                            "Нет для всех", "Да для всех", "&Справка"};
  for (const TMessageButton b : ButtonsOf(0x07FF))
    EXPECT_EQ(MessageCaption(MessageButtonRowOf(b).entry), captions[b]) << int(b);
  const char* titles[] = {"ВНИМАНИЕ !", "ОШИБКА !!", "Информация", "Подтвердите .."};
  for (int k = mkWarning; k <= mkConfirmation; ++k) {
    EXPECT_EQ(KindTitle(TMessageKind(k)), titles[k]);
    EXPECT_TRUE(HasIcon(TMessageKind(k)));
  }
  EXPECT_EQ(KindTitle(mkCustom), "");
  EXPECT_FALSE(HasIcon(mkCustom));
  EXPECT_EQ(KnownKind(TMessageKind(9)), mkCustom) << "a kind beyond the table is shown as custom";

  Messages().SetText(54, "Конечно");
  EXPECT_EQ(MessageCaption(54), "Да") << "a table changed meanwhile shows from the next dialog";
  CopyMessageCaptions();
  EXPECT_EQ(MessageCaption(54), "Конечно");
  // Undoes SetText in the shared table. The caption copied above stays changed until the next
  // CopyMessageCaptions, so a test that reads captions has to copy first.
  Messages().Reset();
}

TEST(MessageDialogRules, TheLayoutIsInDialogUnitsOfTheFont) {
  // An average letter of 7 x 13 pixels, a text of 120 x 26.
  const MessageDialogLayout l =
      LayOutMessageDialog(7, 13, 120, 26, true, MessageButtons({mbOK, mbCancel}));
  // A horizontal dialog unit is a quarter of the letter's width, a vertical one an eighth of its
  // height. So 14 is 8 units of 7/4, 18 is 10 units (17.5 rounded) and 16 is 10 units of 13/8
  // (16.25 rounded).
  EXPECT_EQ(std::make_tuple(l.hMargin, l.vMargin, l.hSpacing, l.vSpacing), std::make_tuple(14, 13, 18, 16));
  EXPECT_EQ(std::make_tuple(l.buttonWidth, l.buttonHeight, l.buttonSpacing), std::make_tuple(88, 23, 7));
  EXPECT_EQ(std::make_tuple(l.blockWidth, l.blockHeight), std::make_tuple(120 + 32 + 18, 32));
  EXPECT_EQ(l.groupWidth, 2 * 88 + 7);
  // The wider row decides: the buttons' 183 exceeds the block's 170.
  EXPECT_EQ(l.clientWidth, 183 + 2 * 14);
  EXPECT_EQ(l.clientHeight, 32 + 23 + 16 + 2 * 13);
  EXPECT_EQ(l.textLeft, 170 - 120 + 14) << "the text right of the icon";
  EXPECT_EQ(l.buttonsLeft, (211 - 183) / 2) << "the row centred";
  EXPECT_EQ(l.buttonsTop, 32 + 13 + 16);

  const MessageDialogLayout bare = LayOutMessageDialog(7, 13, 120, 26, false, 0);
  EXPECT_EQ(bare.groupWidth, 0);
  EXPECT_EQ(bare.blockHeight, 26) << "no icon: the text's own height";
  EXPECT_EQ(bare.clientWidth, 120 + 28);
  EXPECT_EQ(MessageTextWidth(801), 400) << "the text wraps at half the screen";
}

TEST(MessageDialogRules, TheFontShrinksWithANarrowScreenRoundingHalfToEven) {
  EXPECT_EQ(MessageFontPoints(1.0), 11);
  EXPECT_EQ(MessageFontPoints(800.0 / 1024), 9);
  EXPECT_EQ(MessageFontPoints(0.5), 6);   // 5.5: to the even 6
  EXPECT_EQ(MessageFontPoints(1.5), 16);  // 16.5: to the even 16
}

// Closing destroys nothing here, so a test can go on driving the behaviour and count what still
// arrives.
class RecordingDialog : public MessageDialogView {
 public:
  void SetTitle(std::string_view title) override { titles.emplace_back(title); }
  void Close(int32_t result) override { closed.push_back(result); }
  std::vector<std::string> titles;
  std::vector<int32_t> closed;
};

TEST(MessageDialogBehaviourTest, TheCountdownEndsWithTheTimeoutResultAndShowsInTheTitle) {
  RecordingDialog view;
  MessageDialogBehaviour dialog(view, MessageButtons({mbOK, mbCancel}), 3, mrCancel, "ВНИМАНИЕ !");
  EXPECT_EQ(dialog.Title(), "ВНИМАНИЕ ! (3 с)");
  for (int i = 0; i < 3; ++i) dialog.Tick();
  EXPECT_EQ(view.titles, (std::vector<std::string>{"ВНИМАНИЕ ! (2 с)", "ВНИМАНИЕ ! (1 с)", "ВНИМАНИЕ !"}));
  EXPECT_EQ(view.closed, std::vector<int32_t>{mrCancel});
  dialog.Tick();
  EXPECT_EQ(view.closed.size(), 1u) << "past zero nothing happens";

  // The countdown needs both a positive time and a result to close with. With 2 seconds and mrNone
  // the five ticks below pass the end, yet nothing closes and the title shows no seconds.
  const struct {
    int32_t seconds;
    uint16_t result;
  } waiting[] = {{0, mrCancel}, {-4, mrCancel}, {2, mrNone}};
  for (const auto& w : waiting) {
    RecordingDialog v;
    MessageDialogBehaviour d(v, MessageButtons({mbOK}), w.seconds, w.result, "t");
    for (int i = 0; i < 5; ++i) d.Tick();
    EXPECT_TRUE(v.closed.empty()) << w.seconds << " " << w.result;
    EXPECT_EQ(d.Title(), "t");
  }
}

TEST(MessageDialogBehaviourTest, ButtonsAndEscapeCloseWithTheirResults) {
  // Escape gives the result of the set's cancel button, not the timeout's: Yes and No close with
  // mrNo although the timeout result is mrCancel. With no cancel button the key is still taken but
  // closes nothing.
  const struct {
    TMessageButtons set;
    std::vector<int32_t> escape;
  } cases[] = {{MessageButtons({mbOK, mbCancel}), {mrCancel}},
               {MessageButtons({mbYes, mbNo}), {mrNo}},
               {MessageButtons({mbAbort, mbRetry, mbIgnore}), {}}};
  for (const auto& c : cases) {
    RecordingDialog view;
    MessageDialogBehaviour dialog(view, c.set, 10, mrCancel, "t");
    EXPECT_TRUE(dialog.KeyDown({vk::kEscape}));
    EXPECT_EQ(view.closed, c.escape) << std::hex << c.set;
    EXPECT_FALSE(dialog.KeyDown({vk::kEscape, kShiftBit}));
  }
  RecordingDialog view;
  MessageDialogBehaviour dialog(view, 0x07FF, 0, mrNone, "t");
  dialog.ButtonPressed(mbHelp);
  EXPECT_TRUE(view.closed.empty()) << "Help keeps the dialog open";
  dialog.ButtonPressed(mbYesToAll);
  EXPECT_EQ(view.closed, std::vector<int32_t>{mrYesToAll});
}
}  // namespace
