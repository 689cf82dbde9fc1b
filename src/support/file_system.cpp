// The name helpers of file_system.h, common to every platform.
#include "support/file_system.h"

namespace {
size_t LastSeparator(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsFolderSeparator(path[i - 1])) return i - 1;
  return std::string_view::npos;
}
}  // namespace

std::string FolderOf(std::string_view path) {
  const size_t separator = LastSeparator(path);
  return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
}

std::string NameOf(std::string_view path) {
  const size_t separator = LastSeparator(path);
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  const size_t separator = LastSeparator(path);
  const size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
  const std::string_view name = path.substr(nameStart);
  size_t dot = name.rfind('.');
  if (name == "." || name == "..") dot = std::string_view::npos;
  const size_t end = dot == std::string_view::npos || dot == 0 ? path.size() : nameStart + dot;
  return std::string(path.substr(0, end)) + std::string(extension);
}
