// file_system.h on Windows: the ANSI calls of kernel32, so that a path is taken in the
// system's code page as the host's own paths are; '\' between folders, '/' accepted.
#include <windows.h>

#include "support/file_system.h"

const char kFolderSeparator = '\\';

bool IsFolderSeparator(char c) { return c == '\\' || c == '/'; }

namespace {
bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Closes the file on every path out.
struct FileHandle {
  HANDLE handle;
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
}  // namespace

bool IsRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  const FileHandle file{CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.handle, buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buffer, got);
  }
}

bool CreateFolders(const std::string& folder) {
  std::string path = folder;
  while (!path.empty() && IsFolderSeparator(path.back())) path.pop_back();
  if (path.empty() || IsFolder(path)) return !path.empty();
  // A drive ("C:") or a share's root has no parent to make.
  const std::string parent = FolderOf(path);
  if (!parent.empty() && parent != path && !(parent.size() <= 3 && parent.find(':') != std::string::npos))
    if (!CreateFolders(parent)) return false;
  return CreateDirectoryA(path.c_str(), nullptr) || IsFolder(path);
}

bool AppendToFile(const std::string& path, std::string_view bytes) {
  const FileHandle file{CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER end{};
  if (!SetFilePointerEx(file.handle, LARGE_INTEGER{}, &end, FILE_END)) return false;
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : DWORD(bytes.size());
    if (!WriteFile(file.handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}
