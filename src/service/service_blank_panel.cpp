// The service blank's account information panel: its template, the rendering from the
// tariff session's account, and the text a blank without host handle rebuilds from the
// values stored with it.
#include "blank/blank_window.h"
#include "service/account_panel.h"
#include "service/info_template.h"
#include "service/service_blank.h"
#include "service/service_tar_session.h"
#include "support/clock.h"
#include "support/format.h"
#include "support/text.h"

// Renders the account panel and supplies its text afterwards. RenderAccountInfo reads the account
// through the tariff session, gathers the inputs in PanelData and keeps two results: the finished
// text and the field values behind it. GetInfoText uses the host's text while there is a handle,
// then the kept text, and last a rebuild from the field values, which are what survives saving and
// loading.
std::string tServiceExMTF::LoadInfoTemplate() { return ::LoadInfoTemplate(); }

std::string tServiceExMTF::GetDefaultInfoTemplate() { return ::GetDefaultInfoTemplate(); }

namespace {
tAccountPanelData PanelData(tServiceExMTF& blank, const tServiceBlankTarSession* session) {
  tAccountPanelData data;
  data.accessLevel = blank.GetAccountAccess();
  data.account = session ? session->GetAccount() : nullptr;
  data.currencies = blank.Currencies();
  data.accountCurrName = blank.GetAccountCurrName();
  data.accountCurrId = blank.GetAccountCurrID();
  data.now = Now();
  return data;
}
}  // namespace

std::string tServiceExMTF::RenderAccountInfo() {
  // Both results go before the read, so a failed one returns empty text and leaves no values of an
  // earlier account.
  FFieldValues.Clear();
  FPanelText.clear();
  if (!FTarSession || !FTarSession->ReadAccount(nullptr) || IsDestroyed()) return FPanelText;
  if (const tTarAccountRequest* account = FTarSession->GetAccount()) {
    // The currency is set before PanelData runs, since that asks the blank for its name and id.
    FAccountCurrID = account->currencyId;
    FAccountCurrName = LowerCase(CurrencyNameOf(FAccountCurrID));
  }
  FPanelText = RenderAccountPanel(FInfoTemplate, PanelData(*this, FTarSession.get()), FFieldValues);
  return FPanelText;
}

std::string tServiceExMTF::GetAccountField(const std::string& name, const std::string& format) {
  try {
    return ::GetAccountField(name, format, PanelData(*this, FTarSession.get()));
  } catch (const FormatError&) {
    return {};
  }
}

void tServiceExMTF::SetInfoText(const std::string& text) {
  tRMTBlank::SetInfoText(text);
  if (IsShownInForm()) FForm->KeepInfoText(text);
}

void tServiceExMTF::GetInfoText(std::string& text) {
  if (FHandle != 0) {
    tRMTBlank::GetInfoText(text);
  } else if (!FPanelText.empty()) {
    text = FPanelText;
  } else {
    text = RebuildAccountPanel(FInfoTemplate, FFieldValues);
  }
}
