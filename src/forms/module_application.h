// The module's Qt application: the host's when the host has one, otherwise one the module
// makes when its window is created and frees when the window is freed.
#pragma once

#include "boundary/registration.h"

// Makes the module's own QApplication when there is none. Without a display to connect to
// (no QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY) it runs offscreen rather than end the
// host's process. Throws when the host's application is not a widget application.
void EnsureModuleApplication();
// Frees the application the module made, if it made one.
void ReleaseModuleApplication();
bool ModuleMadeApplication();

// The form class that registration hands to PT_Initialize: the application first, then the
// window; the application goes when the window has gone.
template <typename Form>
class TModuleFormClass : public tFormClass {
 public:
  tFormInstance* CreateForm() const override {
    EnsureModuleApplication();
    return new Form();
  }
  void FormFreed() const override { ReleaseModuleApplication(); }
};
