// The module's state around one blank window, for the window tests on any toolkit's window
// (or none): the handle table, the test payment type registered, a host with one operator
// session, and the window as the module's one blank window.
#pragma once

#include <memory>

#include "blank/rmt_blank.h"
#include "boundary/object_manager.h"
#include "boundary/registration.h"
#include "enter_blank.h"
#include "exchange/pt_host.h"
#include "module_state.h"
#include "test_blank.h"

template <typename Window>
class BlankWorldOf {
 public:
  static constexpr tPTHandle kSession = 600;

  BlankWorldOf() {
    Registration.BlankClass = &blankClass;
    host.Model().AddSession(kSession);
    host.Model().currentSession = kSession;
    form = std::make_unique<Window>();
    Registration.Form = form.get();
  }
  ~BlankWorldOf() { moduleState.EndWithWindow(form); }

  // A blank of the host's record `record` (order number, order time) in the handle table,
  // with or without the operator session.
  TestBlank* AddBlank(tPTHandle record, int32_t orderNo, TDateTime orderTime, bool inSession,
                      tPTHandle* handle = nullptr) {
    ExchangeModel::BlankRecord& r = host.Model().AddBlank(record);
    r.orderNo = orderNo;
    r.orderTime = orderTime;
    auto* blank = new TestBlank(blankClass, record, inSession ? kSession : 0, orderNo);
    const tPTHandle token = EnterBlank(blank, r);
    if (handle) *handle = token;
    return blank;
  }

  PtHost host;
  TestBlankClass blankClass;
  std::unique_ptr<Window> form;
  ModuleState moduleState{PtHost::Callback()};  // last: the callback goes when the world ends
};
