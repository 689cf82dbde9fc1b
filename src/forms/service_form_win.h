// TfmServiceExMTF: the window of the service order (payment type 13) on Win32. It creates the
// order's native controls on the blank window's pages (the calling side's phones and channel,
// the called side's, the ordered date and time in masked edits, the ordered services, the talk
// line, the free notes) and the account panel above the pages, and passes their events to the
// window's behaviour (ServiceFormBehaviour).
#pragma once

#include <string>

#include "forms/custom_form_win.h"
#include "forms/service_form_behaviour.h"
#include "forms/service_form_view.h"

class TfmServiceExMTF : public TfmCustomMTF, protected ServiceFormView {
 public:
  TfmServiceExMTF();

  ServiceFormBehaviour& Behaviour() const {
    return static_cast<ServiceFormBehaviour&>(TfmCustomMTF::Behaviour());
  }
  const std::string& GetKeptInfoText() const { return Behaviour().GetKeptInfoText(); }
  // A control by its component name, for the tests and the pictures.
  HWND Control(const std::string& name) const;

 protected:
  const ServiceFormParts& ServiceParts() const override { return FServiceParts; }
  void ShowPartiesLocked(bool locked) override;
  void ShowLimitExhausted() override;
  void ShowAccountPanel(std::string_view text) override;

  bool HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool HandleControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT& result) override;

 private:
  void BuildFields();
  HWND Field(HWND parent, const std::string& name, const RECT& place, bool underline,
             DWORD style = ES_AUTOHSCROLL);
  HWND Heading(HWND parent, const std::string& name, const char* text);
  // What a masked edit does with a typed character: a digit fills the next digit place, other
  // characters are refused; Backspace blanks the digit before the caret.
  void MaskedChar(HWND edit, wchar_t ch);

  ServiceFormParts FServiceParts;
  std::map<HWND, std::wstring> FMasks;
  HWND FArrowA = nullptr, FArrowB = nullptr;
};
