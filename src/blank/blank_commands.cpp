// The window's commands on its blank.
#include "blank/blank_commands.h"

#include "blank/blank_window.h"
#include "blank/rmt_blank.h"
#include "proxies/host_services.h"
#include "proxies/rmt_session.h"
#include "proxies/send_to_host.h"

namespace {
// A check, then the question, then the operation; a refused check shows its reason.
// The check may call out, and the host may destroy the blank meanwhile: then nothing is
// asked or run for it.
void CheckAskRun(tRMTBlank& blank, bool allowed, const char* question, const tConfirm& confirm,
                 const std::function<void()>& operation) {
  if (blank.IsDestroyed()) return;
  if (!allowed) {
    blank.ShowLastError();
    return;
  }
  if (confirm && confirm(question)) operation();
}

void AttachCall(tRMTBlank& blank, char letter) {
  tRMTSession* current = HostSession();
  tRMTCall* call = current ? current->GetSelectedCall() : nullptr;
  // The host may destroy the blank while it answers any of these questions.
  if (blank.IsDestroyed()) return;
  if (!call) {
    blank.ShowMessage("Не указан вызов для привязки!");
    return;
  }
  if (!blank.CanAttachCall(letter)) {
    if (!blank.IsDestroyed()) blank.ShowLastError();
    return;
  }
  if (blank.IsDestroyed()) return;
  // The call is attached through the blank's own session; a blank without one has
  // nowhere to attach it.
  tRMTSession* session = blank.GetSession();
  if (!session) {
    blank.ShowMessage("Бланк не принадлежит сессии оператора!");
    return;
  }
  session->AttachCall(call, letter);
}
}  // namespace

void RunBlankCommand(tBlankWindow& window, tBlankCommand command, const tConfirm& confirm) {
  tRMTBlank* blank = window.CurrentBlank();
  if (!blank || blank->ViewOnly()) return;
  const tActingScope acting(blank);
  window.CommitInput();
  // The commit may call out; the host may have destroyed the blank or bound another.
  if (window.CurrentBlank() != blank || blank->IsDestroyed()) return;
  tRMTBlank& b = *blank;
  switch (command) {
    case tBlankCommand::Archive:
      CheckAskRun(b, b.CanArchive(), "Архивировать бланк?", confirm, [&b] { b.Archive(false); });
      break;
    case tBlankCommand::Annul:
      CheckAskRun(b, b.CanAnnul(), "Аннулировать заказ?", confirm, [&b] { b.Annul(false); });
      break;
    case tBlankCommand::Postpone:
      CheckAskRun(b, b.CanPostpone(), "Отложить заказ?", confirm, [&b] { b.Postpone(); });
      break;
    case tBlankCommand::Execute: {
      const bool allowed = b.CanExecute();
      if (b.IsDestroyed()) break;
      if (allowed) {
        b.Execute();
      } else {
        b.ShowLastError();
      }
      break;
    }
    case tBlankCommand::Duplicate:
      CheckAskRun(b, b.CanDuplicate(), "Создать дубль бланка?", confirm, [&b] { b.Duplicate(); });
      break;
    case tBlankCommand::ReturnToQueue: {
      // Unbinding commits the input, which may call out: a blank the host destroyed
      // meanwhile is no longer its session's to take back.
      window.SetBlank(nullptr);
      if (b.IsDestroyed()) break;
      if (tRMTSession* session = b.GetSession()) session->ReturnToQueue();
      break;
    }
    case tBlankCommand::AttachAsA:
      AttachCall(b, 'A');
      break;
    case tBlankCommand::AttachAsB:
      AttachCall(b, 'B');
      break;
  }
}
