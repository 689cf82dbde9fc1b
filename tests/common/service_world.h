// The module's state around the service order window, for its tests and pictures on any
// toolkit's window (or none): the handle table, payment type 13 registered, a host with one
// operator session, channels and a tariff model with one account, a fixed clock, and the
// window as the module's one window.
#pragma once

#include <memory>
#include <string>

#include "boundary/object_manager.h"
#include "boundary/registration.h"
#include "enter_blank.h"
#include "exchange/pt_host.h"
#include "module_state.h"
#include "paying_account.h"
#include "service/service_blank.h"
#include "store/tariff_engine.h"
#include "support/clock.h"
#include "support/date_time.h"

template <typename Window>
class ServiceWorldOf {
 public:
  static constexpr tPTHandle kSession = 600;
  static constexpr int64_t kBlankId = 0x200000457;
  static inline const TDateTime kCreated = EncodeDateTime(2024, 3, 15, 10, 0, 0, 0);

  ServiceWorldOf() {
    Registration.BlankClass = &ServiceExClass();
    ExchangeModel& model = host.Model();
    model.AddSession(kSession);
    model.currentSession = kSession;
    AddPayingAccount(model.tariff.Engine(), 1, "111", 250 * 10000);
    model.tariff.UseEngine();
    form = std::make_unique<Window>();
    Registration.Form = form.get();
  }
  ~ServiceWorldOf() { moduleState.EndWithWindow(form); }

  // A service blank of the host's record, created at kCreated, in the handle table.
  tServiceExMTF* AddBlank(tPTHandle record, int32_t orderNo = 7, tPTHandle* handle = nullptr) {
    ExchangeModel::BlankRecord& r = host.Model().AddBlank(record);
    r.orderNo = orderNo;
    r.orderTime = kCreated;
    r.blankId = kBlankId;
    auto* blank = new tServiceExMTF(ServiceExClass(), record, kSession, kBlankId);
    const tPTHandle token = EnterBlank(blank, r);
    if (handle) *handle = token;
    return blank;
  }

  ScopedClock clock{EncodeDateTime(2024, 3, 15, 10, 20, 30, 0)};
  PtHost host;
  std::unique_ptr<Window> form;
  ModuleState moduleState{PtHost::Callback()};  // last: the callback goes when the world ends
};
