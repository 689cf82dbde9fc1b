// The operator's steps on the linked service blank.
#include "operator_steps.h"

#include <functional>

#include "boundary/object_manager.h"
#include "service/service_blank.h"

void TypePhonesAndExecute(tPTHandle blank) {
  tReentrantScope scope;
  // A null ObjectManager, or a handle under which no service blank is found, ends the call without
  // a step.
  tServiceExMTF* order = ObjectManager ? ObjectManager->Find<tServiceExMTF>(blank, okBlank) : nullptr;
  if (!order) return;
  const std::function<void()> steps[] = {
      [&] { order->SetLocalPhones("111"); },
      [&] { order->SetDestPhones("84951234567,84957654321"); },
      [&] { order->SetServNotes("X,X"); },
      [&] {
        if (order->CanExecute() && !order->IsDestroyed()) order->Execute();
      },
  };
  for (const auto& step : steps) {
    // Asked before each step, so a destroy during SetDestPhones skips both SetServNotes and
    // Execute.
    if (order->IsDestroyed()) return;
    step();
  }
}
