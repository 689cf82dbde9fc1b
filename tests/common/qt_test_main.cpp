// The window tests' main (also the workstation's): one QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

namespace {
QtMessageHandler defaultHandler = nullptr;

// The offscreen platform cannot clip or restack windows and says so for every window; the
// windows' own state (mask, order) is what the tests look at.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  defaultHandler(type, context, text);
}
}  // namespace

int main(int argc, char** argv) {
  // Listing the tests at build time runs this program too, with no display to connect to.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  defaultHandler = qInstallMessageHandler(QuietOffscreenNotes);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
