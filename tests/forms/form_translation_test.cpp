// Tests of the translation file's walk without a toolkit: the section by the form's name or
// the one given, components found without regard to case, lines for the form itself, string
// lists replaced from the first line and never grown, unknown components skipped, the
// character set, escapes, and no file changing nothing.
#include "forms/form_translation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/text.h"
#include "translation_file_fixture.h"

namespace {
// A window with a form, an edit, a tab strip of three tabs and a list box of one item, and
// what was set in it.
class FakeTranslatedWindow : public TranslatedWindow {
 public:
  struct Component {
    std::string name;
    std::map<std::string, std::vector<std::string>> lists;  // by property
  };
  std::vector<Component> components = {
      {"fmServiceExMTF", {}}, {"edDestPhones", {}}, {"tbsPages", {{"Tabs", {"a", "b", "c"}}}},
      {"lbItems", {{"Items", {"only"}}}}};
  std::vector<std::string> set;  // "component.property=text/charSet"
  int charSet = -1;

  std::string FormName() const override { return components[0].name; }
  ControlRef FindComponent(std::string_view name) const override {
    if (name.empty()) return ControlRef(&components[0]);
    for (const Component& c : components)
      if (SameText(c.name, name)) return ControlRef(&c);
    return {};
  }
  bool HasStringList(ControlRef c, std::string_view property) const override {
    for (const auto& [name, lines] : Of(c).lists)
      if (SameText(name, property)) return true;
    return false;
  }
  bool SetStringListLine(ControlRef c, std::string_view property, size_t line, std::string_view text,
                         int) override {
    for (auto& [name, lines] : Of(c).lists) {
      if (!SameText(name, property) || line >= lines.size()) continue;
      lines[line] = text;
      return true;
    }
    return false;
  }
  void SetTextProperty(ControlRef c, std::string_view property, std::string_view text,
                       int charSetOfText) override {
    set.push_back(Of(c).name + "." + std::string(property) + "=" + std::string(text) + "/" +
                  std::to_string(charSetOfText));
  }
  void SetCharSet(int c) override { charSet = c; }
  std::vector<std::string>& List(const char* component, const char* property) {
    for (Component& c : components)
      if (c.name == component) return c.lists[property];
    throw std::out_of_range(component);
  }

 private:
  static Component& Of(ControlRef c) { return *static_cast<Component*>(const_cast<void*>(c.Address())); }
};

class FormTranslationTest : public TranslationFileFixture {
 protected:
  void SetUp() override {
    TranslationFileFixture::SetUp();
    TranslationFileName = path_;
  }
};

TEST_F(FormTranslationTest, TheFormsSectionNamesItsComponentsAndItself) {
  Write("[Common]\r\nCharSet=204\r\n"
        "[fmServiceExMTF]\r\n"
        "Caption=Заказ\r\n"
        ".Hint=Подсказка\r\n"
        "EDDESTPHONES.Text=\"8-495\"\r\n"
        "edDestPhones.Hint=Первая\\nВторая\\tтаб\r\n"
        "nosuch.Text=x\r\n"
        "tbsPages.TABS=Один,\"Два и\"\r\n"
        "lbItems.Items=новый,лишний\r\n"
        "[other]\r\nedDestPhones.Text=не этот\r\n");
  FakeTranslatedWindow window;
  TranslateWindow(window);
  EXPECT_EQ(window.set, (std::vector<std::string>{"fmServiceExMTF.Caption=Заказ/204",
                                                   "fmServiceExMTF.Hint=Подсказка/204",
                                                   "edDestPhones.Text=8-495/204",
                                                   "edDestPhones.Hint=Первая\r\nВторая\tтаб/204"}));
  EXPECT_EQ(window.List("tbsPages", "Tabs"), (std::vector<std::string>{"Один", "Два и", "c"}));
  EXPECT_EQ(window.List("lbItems", "Items"), std::vector<std::string>{"новый"}) << "never grown";
  EXPECT_EQ(window.charSet, 204);
  EXPECT_EQ(TranslationFile(), nullptr) << "the file is closed again";

  // Another section by its name; a list property on a component without that list is a text.
  window.set.clear();
  Write("[ShowListForm]\r\nedDestPhones.Items=a,b\r\n");
  TranslateWindow(window, "ShowListForm");
  EXPECT_EQ(window.set, std::vector<std::string>{"edDestPhones.Items=a,b/1"});
  EXPECT_EQ(window.charSet, 1) << "without Common's CharSet, the system's default";
}

TEST_F(FormTranslationTest, WithoutAFileOrAFormNameNothingChanges) {
  FakeTranslatedWindow window;
  TranslationFileName.clear();
  TranslateWindow(window);
  EXPECT_TRUE(window.set.empty());
  EXPECT_EQ(window.charSet, -1);
  Write("[fmServiceExMTF]\r\nCaption=x\r\n[]\r\nCaption=y\r\n");
  TranslationFileName = path_;
  window.components[0].name.clear();
  TranslateWindow(window);
  EXPECT_TRUE(window.set.empty());
}

TEST(TranslationProperties, ListsAreNamedAsTheFileNamesThem) {
  for (const char* name : {"Items", "items", "LINES", "Tabs", "LVCOLUMNS", "SBPANELS"})
    EXPECT_TRUE(IsStringListProperty(name)) << name;
  for (const char* name : {"lvcolumns", "SbPanels", "Caption", "Item", ""})
    EXPECT_FALSE(IsStringListProperty(name)) << name;
}
}  // namespace
