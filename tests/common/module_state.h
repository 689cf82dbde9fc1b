// The module's global state for one test: a fresh handle table, and the host's callback
// when the test has a host. It ends in reverse order: the callback it set goes, then the
// table with whatever it still holds.
//
// A fixture declares it after the members that must exist before the table and outlive
// it (the host, blank classes), so that it is made last and ends first, as SetUp and
// TearDown would. A fixture that must free the table before it takes other state down
// (the window worlds end their blanks while the window still stands) calls FreeTable or
// EndWithWindow at that point; the callback then goes when the object ends.
#pragma once

#include <memory>

#include "boundary/object_manager.h"
#include "boundary/registration.h"

class ModuleState {
 public:
  explicit ModuleState(tHostCallback hostCallback = nullptr) : FSetsHost(hostCallback != nullptr) {
    ObjectManager = new tObjectManager();
    if (FSetsHost) Registration.HostCallback = hostCallback;
  }
  ~ModuleState() {
    if (FSetsHost) Registration.HostCallback = nullptr;
    FreeTable();
  }
  ModuleState(const ModuleState&) = delete;
  ModuleState& operator=(const ModuleState&) = delete;

  // As the module finalizes with its window: every blank ends while the window still
  // stands (in a reentrant scope, as inside a message), the window lets its blank go, the
  // table is freed, and then the window and the payment type are unregistered, the window
  // freed between them.
  template <typename Window>
  void EndWithWindow(std::unique_ptr<Window>& window) {
    {
      tReentrantScope scope;
      ObjectManager->EndAll();
    }
    window->SetBlank(nullptr);
    FreeTable();
    Registration.Form = nullptr;
    window.reset();
    Registration.BlankClass = nullptr;
  }

  // Frees the table and what it holds; a test may have freed it already.
  void FreeTable() {
    delete ObjectManager;
    ObjectManager = nullptr;
  }

 private:
  bool FSetsHost;
};
