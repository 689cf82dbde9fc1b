// ServiceFormView: what the service order window's behaviour asks of a toolkit's service
// window beyond the blank window's: its fields by their names, and the looks that no control
// state carries (the party fields locked for a talk, the used-up limit, the account panel).
#pragma once

#include <string_view>

#include "forms/control_ref.h"

struct ServiceFormParts {
  ControlRef edLocPhones, lblChA, edChA, lChADropDown;    // party A
  ControlRef edDestPhones, lblChB, edChB, lChBDropDown;  // party B
  ControlRef meOrderDate, meOrderTime, lblZakDur, meZakDur;
  ControlRef lbxSLNotes;  // the service notes
  ControlRef lblTalkInfo, lblTalkDate, lblMaxDuration;
  ControlRef mmNotes;
  ControlRef accountPanel;  // wbAccountInfo
};

class ServiceFormView {
 public:
  virtual ~ServiceFormView() = default;

  virtual const ServiceFormParts& ServiceParts() const = 0;
  // The four party fields and the two arrows look locked for a talk (the behaviour disables
  // them), or as usual again.
  virtual void ShowPartiesLocked(bool locked) = 0;
  // The maximum-duration label turns red with white text.
  virtual void ShowLimitExhausted() = 0;
  // The account panel's text: formatted when it is rich text, else plain with CR LF breaks.
  virtual void ShowAccountPanel(std::string_view text) = 0;
};
