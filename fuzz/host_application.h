// The host's Qt application for the targets that build the module's windows: made once, as a
// workstation makes it, so that each input builds windows on it and never the application.
// Include it in one file of a target only: it defines the target's leak suppressions.
#pragma once

#include <QApplication>
#include <cstdlib>

// Qt looks up a font for a script it has not shown yet (a text the fuzzer made up) through
// fontconfig and keeps what it found for the application's life; the leak check would take
// those lookups for the module's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// The allocator keeps freed memory unused for a while to catch a use after free; its default
// 256 MB of that, on top of Qt's caches, made these targets' resident memory grow to
// gigabytes. 32 MB still spans many inputs of a window's size.
// It also records the stack of every allocation and free, once per distinct stack, for the
// process's life. The stack is walked by frame pointers, which Qt, SQLite and the C++ library
// are built without: past their first frame the walk reads whatever the stack holds, so
// nearly every stack through them is new, and the record grew by some 5 KB an input without
// bound (at four frames nearly as fast as at thirty). Two frames, the allocation and the code
// that asked for it, stop before that. A finding's own stack is still walked in full, and
// its input rerun with ASAN_OPTIONS=malloc_context_size=30 shows the whole stacks of where
// its memory was allocated and freed.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=32:malloc_context_size=2";
}

namespace fuzz_support {

// Offscreen unless the environment names a platform. Never destroyed: windows still open at
// the fuzzer's exit would outlive Qt's own globals, which end first.
inline void MakeHostApplication(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* application = new QApplication(*argc, *argv);
  (void)application;
}

}  // namespace fuzz_support
