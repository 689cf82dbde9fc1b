#include "forms/module_application.h"

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {
// QApplication keeps argc and argv for its whole life.
int applicationArgc = 0;
std::vector<char*> applicationArgv;
std::unique_ptr<QApplication> ownApplication;

bool hasDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}
}  // namespace

void EnsureModuleApplication() {
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    // Windows need a widget application; a host with a plain one cannot show them, and
    // PT_Initialize then fails instead of the process ending in Qt.
    if (!qobject_cast<QApplication*>(existing))
      throw std::runtime_error("the host's Qt application cannot show windows");
    return;
  }
  static char program[] = "pt_ServiceEx";
  static char platformOption[] = "-platform";
  static char offscreen[] = "offscreen";
  applicationArgv = {program};
#ifdef Q_OS_UNIX
  if (!hasDisplay()) applicationArgv.insert(applicationArgv.end(), {platformOption, offscreen});
#endif
  applicationArgc = int(applicationArgv.size());
  applicationArgv.push_back(nullptr);
  ownApplication = std::make_unique<QApplication>(applicationArgc, applicationArgv.data());
}

void ReleaseModuleApplication() {
  if (!ownApplication) return;
  // Objects whose deletion is still posted would outlive the application otherwise.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ownApplication.reset();
}

bool ModuleMadeApplication() { return ownApplication != nullptr; }
