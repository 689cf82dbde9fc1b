// Where the panel's template comes from: the screen width class, the ".nfo" file beside the
// module, the module's own templates by width class, and the built-in one.
#include "service/info_template.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "resources/module_resources.h"
#include "service/account_panel.h"
#include "service/screen_width.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {

std::string U(const std::string& text) { return Cp1251ToUtf8(text); }

// A screen of the given width while it lives; 0 leaves no source set.
class ScopedScreenWidth {
 public:
  // The width source is global. SetScreenWidthSource returns the one it replaces, and the
  // destructor puts that back, so a width set in one test or loop pass does not leak into the
  // next.
  explicit ScopedScreenWidth(int width)
      : previous_(SetScreenWidthSource(width ? std::function<int()>([width] { return width; })
                                             : std::function<int()>())) {}
  ~ScopedScreenWidth() { SetScreenWidthSource(previous_); }

 private:
  std::function<int()> previous_;
};

// The class is the widest design that still fits: 1023 falls to _800, 1279 stays at _1024, and
// everything from 1280 up is _1280. Widths below 800 still use _800.
TEST(ScreenWidth, ClassOfEachWidth) {
  const std::pair<int, const char*> cases[] = {
      {0, "_1024"},  // no source: the screen the windows were designed for
      {640, "_800"},   {800, "_800"},   {1023, "_800"},  {1024, "_1024"},
      {1279, "_1024"}, {1280, "_1280"}, {1920, "_1280"},
  };
  for (const auto& [width, expected] : cases) {
    ScopedScreenWidth screen(width);
    EXPECT_EQ(ScreenWidthClass(), expected) << width;
  }
}

// A folder of the test's own standing in for the module's.
class InfoTemplateTest : public ::testing::Test {
 protected:
  // The process id and the test's name keep the folders apart when tests run in parallel or a test
  // binary runs twice at once.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("pt_panel_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Only the path matters: no module file is created, since its folder and base name are what the
  // lookup uses.
  std::string Module(const char* name) const { return (dir / name).string(); }
  // Binary mode keeps "\n" and "\r\n" as written, which the line-ending test depends on. The
  // temporary stream closes at the end of the statement, so the bytes are on disk before the
  // template is loaded.
  void Write(const char* name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }

  fs::path dir;
};

// The resource's type comes from the width class and its name from the module's base name plus
// "_NFO". Lookup ignores case, so the lower-case request below finds the same resource.
TEST_F(InfoTemplateTest, ModuleCarriesTheSameTemplateForEveryWidth) {
  const auto narrow = FindModuleResource("template_html_800", "pt_serviceex_nfo");
  ASSERT_TRUE(narrow);
  for (int width : {800, 1024, 1280}) {
    ScopedScreenWidth screen(width);
    const std::string type = "TEMPLATE_HTML_" + std::to_string(width);
    EXPECT_EQ(FindModuleResource(type, "PT_SERVICEEX_NFO"), narrow) << type;
    // The module file's name gives the resource's name, whatever its case.
    for (const char* module : {"pt_ServiceEx.so", "PT_SERVICEEX.DLL"})
      EXPECT_EQ(LoadInfoTemplate(Module(module)), *narrow) << module << " " << width;
  }
  const std::string text(*narrow);
  EXPECT_NE(text.find("<b>%Account_Status[]</b> Тип:%Account_Type[] На счете:"
                      "%Account_Summ[0.000](%Account_Currency[%0:s])<br>\r\n"
                      "Счет №:%Account_ID Группа:%Account_Group<br>\r\n"),
            std::string::npos)
      << U(text);
  EXPECT_NE(text.find("#FFFFC0"), std::string::npos);
  // "</html>" and CR LF make nine characters.
  EXPECT_EQ(text.substr(text.size() - 9), "</html>\r\n");
}

// The file wins although a resource of that name exists too, and it serves every width. A bare
// "\n" becomes "\r\n", an existing "\r\n" is not doubled, and the last line gains a break.
TEST_F(InfoTemplateTest, NfoFileBesideTheModuleReplacesTheResource) {
  Write("pt_ServiceEx.nfo", "<p>%Account_Status</p>\nвторая\r\n\r\nпоследняя");
  for (int width : {800, 1024, 1280}) {
    ScopedScreenWidth screen(width);
    EXPECT_EQ(U(LoadInfoTemplate(Module("pt_ServiceEx.so"))),
              U("<p>%Account_Status</p>\r\nвторая\r\n\r\nпоследняя\r\n"))
        << width;
  }
}

TEST_F(InfoTemplateTest, FallsBackToTheBuiltInTemplate) {
  // A file holding nothing but blanks counts as no template; otherwise the panel would come out
  // empty.
  Write("pt_Blank.nfo", " \r\n\t\r\n");
  // The path exists but is a folder, so checking for existence alone would not be enough to decide
  // that there is a file to read.
  fs::create_directories(dir / "pt_Dir.nfo");
  const std::pair<std::string, const char*> cases[] = {
      {Module("pt_Other.so"), "no file and no resource of that name"},
      {Module("pt_Blank.so"), "a file of blanks only"},
      {Module("pt_Dir.so"), "a folder, not a file, and no resource"},
      {"", "no module path"},
  };
  for (const auto& [module, what] : cases)
    EXPECT_EQ(LoadInfoTemplate(module), GetDefaultInfoTemplate()) << what;
}

// Unlike pt_Dir above, this module has a resource, so the search must go on from the folder to the
// resource and not drop straight to the built-in template.
TEST_F(InfoTemplateTest, ResourceWinsOverAFolderNamedLikeTheFile) {
  fs::create_directories(dir / "pt_ServiceEx.nfo");
  EXPECT_EQ(LoadInfoTemplate(Module("pt_ServiceEx.so")),
            *FindModuleResource("TEMPLATE_HTML_1024", "PT_SERVICEEX_NFO"));
}

}  // namespace
