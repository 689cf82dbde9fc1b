// Writing the Debug setting beside the pt-host executable.
#include "cli/log_setting.h"

#include <filesystem>
#include <fstream>

#include "support/ini_file.h"
#include "support/program_log.h"

namespace fs = std::filesystem;

void PointProgramLogToSystemLog(const std::string& modulePath) {
  const std::string hostPath = HostExePath();
  if (hostPath.empty()) return;
  const std::string iniPath = fs::path(hostPath).replace_extension(".ini").string();
  const fs::path module(modulePath);
  const std::string moduleName = module.filename().string();
  if (auto ini = IniFile::Load(iniPath); ini && !ini->ReadString("Debug", moduleName, "").empty())
    return;
  // A second [Debug] section counts as the first's continuation.
  std::ofstream out(iniPath, std::ios::binary | std::ios::app);
  out << "[Debug]\r\n" << moduleName << "=ident=" << module.stem().string() << "\r\n";
}
