// Writing the Debug setting beside the pt-host executable.
#include "cli/log_setting.h"

#include <filesystem>
#include <fstream>

#include "support/ini_file.h"
#include "support/program_log.h"
#include "support/text.h"

namespace fs = std::filesystem;

void PointProgramLogToSystemLog(const std::string& modulePath) {
  const std::string hostPath = HostExePath();
  if (hostPath.empty()) return;
  const std::string iniPath = fs::path(hostPath).replace_extension(".ini").string();
  const fs::path module(modulePath);
  const std::string moduleName = module.filename().string();
  // The name is a key of a line-based file: one it could not be read back under is left out.
  if (moduleName.empty() || moduleName.front() == '[' ||
      moduleName.find_first_of("=;\r\n") != std::string::npos)
    return;
  if (auto ini = IniFile::Load(iniPath))
    for (const auto& [name, value] : ini->SectionValues("Debug"))
      if (SameText(name, moduleName)) return;  // also an empty value: the log kept in files
  // A second [Debug] section counts as the first's continuation.
  std::ofstream out(iniPath, std::ios::binary | std::ios::app);
  out << "[Debug]\r\n" << moduleName << "=ident=" << module.stem().string() << "\r\n";
}
