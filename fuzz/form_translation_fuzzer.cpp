// The window side of the translation file: any bytes, as the translation file beside the
// module, translate the service order window while it is built. Nothing may crash, leak or
// read outside the file, and translation only changes texts: the window keeps every control
// it has without a file, with the same names.
#include <QCoreApplication>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/service_form.h"
#include "fuzz_support.h"
#include "host_application.h"
#include "support/translation.h"

namespace {
using fuzz_support::Check;

// The window's controls by their names, in the order Qt lists its children.
std::vector<std::string> ControlNames(const QWidget& form) {
  std::vector<std::string> names;
  for (const QWidget* child : form.findChildren<QWidget*>())
    names.push_back(child->objectName().toStdString());
  return names;
}

std::vector<std::string>& UntranslatedControls() {
  static std::vector<std::string> names;
  return names;
}
}  // namespace

// The host's application, made once. One window built without a file loads the fonts first
// and gives the controls every translated window must keep.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::MakeHostApplication(argc, argv);
  TranslationFileName.clear();
  TfmServiceExMTF untranslated;
  UntranslatedControls() = ControlNames(untranslated);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz_support::ScratchFile scratch("pt_fuzz_form_translation_", ".ini");
  scratch.Write(data, size);
  TranslationFileName = scratch.Path();
  {
    TfmServiceExMTF form;
    Check(ControlNames(form) == UntranslatedControls());
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
