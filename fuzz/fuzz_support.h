// What several fuzz targets share: a scratch file that a target rewrites with each input's
// bytes (memory-backed when the machine has such a folder, removed when the fuzzer exits),
// and the trap that marks a broken promise as a finding.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz_support {

inline void Check(bool promise) {
  if (!promise) __builtin_trap();
}

class ScratchFile {
 public:
  // A file named "<prefix><process id><extension>" in the scratch folder.
  ScratchFile(const std::string& prefix, const std::string& extension)
      : FPath(Folder() + "/" + prefix + std::to_string(getpid()) + extension) {}
  ~ScratchFile() { std::remove(FPath.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const { return FPath; }
  // The file holds exactly these bytes.
  void Write(const uint8_t* data, size_t size) const {
    if (FILE* file = std::fopen(FPath.c_str(), "wb")) {
      if (size > 0) std::fwrite(data, 1, size, file);
      std::fclose(file);
    }
  }

 private:
  static std::string Folder() { return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp"; }
  std::string FPath;
};

}  // namespace fuzz_support
