// The file services of the program log and the panel's template file: file names in the
// platform's own form, reading, folder creation and appending shared for reading. Paths are
// narrow texts as the platform's narrow calls take them (on Windows its ANSI code page,
// Windows-1251 where the module runs). One implementation per platform (file_system_unix.cpp,
// file_system_win.cpp); the name helpers here are common.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether c separates folders in a path: '/' and, on Windows, '\' too.
bool IsFolderSeparator(char c);
// The separator of the paths made here: '/' on Linux, '\' on Windows.
extern const char kFolderSeparator;

// The path up to and with its last separator; empty for a bare name.
std::string FolderOf(std::string_view path);
// The last part of the path, after its last separator.
std::string NameOf(std::string_view path);
// The path with the extension of its last part (from that part's last '.', unless the part
// starts with it) replaced by extension, which includes its '.'; appended when it has none.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

// Whether path names an existing regular file (not a folder).
bool IsRegularFile(const std::string& path);
// The whole file's bytes; nullopt when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& path);
// Creates the folder with every missing parent; true when it exists afterwards.
bool CreateFolders(const std::string& folder);
// Appends bytes to the end of the file, which is created when missing, opened for this one
// write and shared for reading by others meanwhile. False when it cannot be opened,
// positioned or written.
bool AppendToFile(const std::string& path, std::string_view bytes);
