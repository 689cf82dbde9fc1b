// The host's answers to the module's call-outs, taken from the exchange model.
#pragma once

#include <cstdint>

#include "messages/block_view.h"
#include "protocol/pt_api.h"
#include "exchange/exchange_model.h"

// Answers one call-out from the model, writing the answer fields into block (a null view
// for a message without block). rc receives the code the host reports: 0, or why it did
// not answer (PTE_NO_OBJECT for a handle the model does not know, PTE_NOT_HANDLED for a
// message or value it has no answer to). BlockError when a field lies outside the block.
bool AnswerFromModel(ExchangeModel& model, tPTHandle handle, uint32_t code, BlockView& block,
                     int32_t& rc);
