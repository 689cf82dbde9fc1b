// The window side of the translation file: any bytes, as the translation file beside the
// module, translate the service order window, when it is built and as it stands. Nothing may
// crash, leak or read outside the file, and translation only changes texts: the window keeps
// every control it has without a file, with the same names.
#include <QCoreApplication>
#include <QStringList>
#include <QWidget>
#include <cstddef>
#include <cstdint>

#include "forms/form_translator.h"
#include "forms/service_form.h"
#include "fuzz_support.h"
#include "host_application.h"
#include "support/translation.h"

namespace {
using fuzz_support::Check;

// The window's controls by their names, in the order Qt lists its children.
QStringList ControlNames(const QWidget& form) {
  QStringList names;
  for (const QWidget* child : form.findChildren<QWidget*>()) names.push_back(child->objectName());
  return names;
}

QStringList& UntranslatedControls() {
  static QStringList names;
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

// One window for the process, as the host keeps the module's window open: an input translates
// it as it stands, the way the window translates itself when built. Every kFreshWindowEvery-th
// input builds a fresh window with the input's file in place instead, so that translating
// during construction is fuzzed too and what earlier inputs set does not last. A window lives
// until the next fresh one; the last is never freed, as Qt's own globals end before the
// program's statics would free it.
constexpr uint64_t kFreshWindowEvery = 64;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz_support::ScratchFile scratch("pt_fuzz_form_translation_", ".ini");
  static TfmServiceExMTF* window = nullptr;
  static uint64_t inputs = 0;
  scratch.Write(data, size);
  TranslationFileName = scratch.Path();
  if (window == nullptr || ++inputs % kFreshWindowEvery == 0) {
    delete window;
    window = new TfmServiceExMTF;
  } else {
    TranslateForm(window);
  }
  Check(ControlNames(*window) == UntranslatedControls());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
