// File names in the platform's form, and the files the program log and the template use.
#include "support/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
struct NameCase {
  std::string path, folder, name, withNfo;
};

// '/' separates on both platforms; '\' only on Windows, where it is the separator made.
std::vector<NameCase> NameCases() {
  std::vector<NameCase> cases = {
      {"/opt/ws/pt_ServiceEx.dll", "/opt/ws/", "pt_ServiceEx.dll", "/opt/ws/pt_ServiceEx.nfo"},
      {"pt_ServiceEx.so", "", "pt_ServiceEx.so", "pt_ServiceEx.nfo"},
      {"/opt/ws.d/module", "/opt/ws.d/", "module", "/opt/ws.d/module.nfo"},
      {"/opt/ws/.hidden", "/opt/ws/", ".hidden", "/opt/ws/.hidden.nfo"},
      {"/opt/ws/a.b.c", "/opt/ws/", "a.b.c", "/opt/ws/a.b.nfo"},
      {"/opt/ws/", "/opt/ws/", "", "/opt/ws/.nfo"},
  };
  if (kFolderSeparator == '\\') {
    cases.push_back({"C:\\Host\\pt_ServiceEx.dll", "C:\\Host\\", "pt_ServiceEx.dll",
                     "C:\\Host\\pt_ServiceEx.nfo"});
    cases.push_back({"C:\\Host.d/sub\\m", "C:\\Host.d/sub\\", "m", "C:\\Host.d/sub\\m.nfo"});
  }
  return cases;
}
}  // namespace

TEST(FileSystem, NamesSplitAtTheLastSeparatorAndTheExtensionIsThatOfTheLastPart) {
  for (const NameCase& c : NameCases()) {
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(NameOf(c.path), c.name) << c.path;
    EXPECT_EQ(ChangeFileExt(c.path, ".nfo"), c.withNfo) << c.path;
  }
}

TEST(FileSystem, FoldersAreMadeWithTheirParentsAndAppendsKeepWhatWasThere) {
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / "pt_file_system_test";
  std::filesystem::remove_all(scratch);
  const std::string root = scratch.string() + kFolderSeparator;
  const std::string folder = root + "Logs" + kFolderSeparator + "2006_03_07";
  ASSERT_TRUE(CreateFolders(folder + kFolderSeparator));
  EXPECT_TRUE(CreateFolders(folder));  // already there
  const std::string file = folder + kFolderSeparator + "14_pt.log";
  EXPECT_FALSE(IsRegularFile(file));
  EXPECT_EQ(ReadFileBytes(file), std::nullopt);
  ASSERT_TRUE(AppendToFile(file, "one\r\n"));
  ASSERT_TRUE(AppendToFile(file, std::string("two\0\r\n", 6)));
  EXPECT_TRUE(IsRegularFile(file));
  EXPECT_FALSE(IsRegularFile(folder));
  EXPECT_EQ(ReadFileBytes(file), std::string("one\r\ntwo\0\r\n", 11));
  // A file where a folder should be: neither the folder nor a file in it can be made.
  EXPECT_FALSE(CreateFolders(file + kFolderSeparator + "below"));
  EXPECT_FALSE(AppendToFile(folder, "x"));
  std::filesystem::remove_all(scratch);
}
