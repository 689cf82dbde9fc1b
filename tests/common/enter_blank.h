// A blank a test made, entered in the handle table as the module enters the blanks it creates:
// a fresh blank handle, told to the blank and to the host's record of it.
#pragma once

#include "blank/rmt_blank.h"
#include "boundary/object_manager.h"
#include "exchange/exchange_model.h"

inline tPTHandle EnterBlank(tRMTBlank* blank, ExchangeModel::BlankRecord& record) {
  const tPTHandle token = ObjectManager->IssueBlankHandle();
  ObjectManager->AddEntry(okBlank, token, blank);
  blank->SetModuleHandle(token);
  record.moduleHandle = token;
  return token;
}
