// The service blank's data: its stored text, phone lists, service notes and class answers.
#include <gtest/gtest.h>

#include "service/service_blank.h"
#include "service_fixture.h"
#include "support/name_value_text.h"

namespace {
class ServiceBlankTest : public ServiceFixture {
 protected:
  std::string Saved(tServiceExMTF& b) {
    std::string text;
    b.SaveToText(text);
    return text;
  }
};

// The value of a key in a stored text; "<none>" when the key is absent.
std::string Key(const std::string& text, const char* name) {
  // Find returns a pointer into values, so the text is copied out before that object goes away.
  // The marker also tells an absent key from one stored with an empty value.
  const NameValueText values(text);
  const std::string* value = values.Find(name);
  return value ? *value : "<none>";
}
}  // namespace

// Numbers are stored even at their defaults, -1 or 0, while empty texts and empty lists leave no
// key at all, not even a count.
TEST_F(ServiceBlankTest, ANewBlankStoresItsDefaultsAndNothingEmpty) {
  const std::string text = Saved(*blank);
  for (auto [name, value] : {std::pair{"InputZoneID", "-1"}, {"AccountCurrID", "-1"},
                             {"numLKA", "-1"}, {"numLKB", "-1"}, {"ActualDur", "0"},
                             {"ServNotes", "<none>"}, {"destPhones", "<none>"},
                             {"localPhones", "<none>"}, {"17.Count", "<none>"},
                             {"F.Count", "<none>"}, {"InputZoneName", "<none>"}})
    EXPECT_EQ(Key(text, name), value) << name;
}

// The second save is compared with the first, not with the stored text, because loading tidies
// some values: " руб " is trimmed to "руб".
TEST_F(ServiceBlankTest, EveryKeySavesLoadsAndSavesToTheSameText) {
  const std::string stored =
      "1=77\r\nServNotes=X,Y\r\nInputZoneID=4\r\nInputZoneName=Москва\r\n"
      "AccountCurrID=810\r\nAccountCurrName= руб \r\n17.Count=3\r\n17.0=a\r\n17.2=c\r\n"
      "F.Count=2\r\nF.0=ACCOUNT_STATUS=АКТИВЕН\r\nF.1=ACCOUNT_SUMM=1.50\r\n"
      "numLKA=12\r\nnumLKB=13\r\ndestPhones=333,444\r\nlocalPhones=111\r\nActualDur=125\r\n";
  blank->LoadFromText(stored);
  // Key 17.1 is missing while the count is 3, so the middle note loads as an empty line and the
  // later ones keep their places.
  EXPECT_EQ(blank->Notes(), "a\r\n\r\nc\r\n");
  // Each F line has a name and value of its own. Only the first "=" separates the key, so
  // "F.0=ACCOUNT_STATUS=АКТИВЕН" keeps the second one.
  EXPECT_EQ(blank->FieldValues().Text(), "ACCOUNT_STATUS=АКТИВЕН\r\nACCOUNT_SUMM=1.50\r\n");
  EXPECT_EQ(blank->GetAccountCurrName(), "руб");
  EXPECT_EQ(blank->GetTalkSeconds(), 125);

  auto again = MakeBlank(kRecord, kBlankId);
  const std::string first = Saved(*blank);
  again->LoadFromText(first);
  EXPECT_EQ(Saved(*again), first);
  // The notes keep their count and leave the empty line's key out.
  EXPECT_EQ(Key(first, "17.Count"), "3");
  EXPECT_EQ(Key(first, "17.1"), "<none>");
  EXPECT_EQ(Key(first, "F.0"), "ACCOUNT_STATUS=АКТИВЕН");
}

// Saving after a load has to be stable even when the count and the keys disagree, since a blank
// may be loaded and saved many times.
TEST_F(ServiceBlankTest, ACountBeyondTheTextsLinesSavesAndLoadsToTheSameText) {
  // Counts that cover more lines than the text has (the empty ones have no keys), and a huge
  // one, which reads as the most lines a list may have.
  for (const char* stored : {"17.Count=40\r\n17.1=b\r\n", "F.Count=40\r\nF.1=X=1\r\n",
                             "17.Count=2147483647\r\n17.0=a\r\n"}) {
    SCOPED_TRACE(stored);
    auto loaded = MakeBlank(kRecord, kBlankId);
    loaded->LoadFromText(stored);
    const std::string first = Saved(*loaded);
    auto again = MakeBlank(kRecord, kBlankId);
    again->LoadFromText(first);
    EXPECT_EQ(Saved(*again), first);
  }
  blank->LoadFromText("17.Count=2147483647\r\n17.0=a\r\n");
  // A count of 2147483647 is cut to 10000 on load, so a damaged text cannot make the blank build
  // billions of empty lines.
  EXPECT_EQ(Key(Saved(*blank), "17.Count"), "10000");
}

// A number that cannot be read, like a key that is missing, gives the default, and unknown keys
// are passed over without failing the load.
TEST_F(ServiceBlankTest, AnotherKindsTextLoadsTheDefaults) {
  blank->LoadFromText("1=5\r\nnumLKA=x\r\nSomething=else\r\n");
  EXPECT_EQ(blank->NumLKA(), -1);
  EXPECT_EQ(blank->NumLKB(), -1);
  EXPECT_EQ(blank->GetDestPhones(), "");
  EXPECT_EQ(blank->GetServNotes(), "");
  EXPECT_EQ(blank->GetTalkSeconds(), 0);
  EXPECT_TRUE(blank->FieldValues().Empty());
}

// Lists are compared by their phones, not their order: "456 123" after "123,456" adds nothing.
// Moving to "123,789" reports 789 alone; the dropped 456 is not reported.
TEST_F(ServiceBlankTest, DestinationPhonesAreNormalisedAndTheAddedOnesKept) {
  blank->SetDestPhones("123 456");
  EXPECT_EQ(blank->GetDestPhones(), "123,456");
  blank->SetDestPhones("456 123");
  EXPECT_EQ(blank->NewDestPhones(), "");
  blank->SetDestPhones("123,789");
  EXPECT_EQ(blank->NewDestPhones(), "789");
  std::string first;
  // Despite its name it yields only the first phone of the list.
  blank->GetDestPhonesText(first);
  EXPECT_EQ(first, "123");
}

// Order does not matter but the number of repeats does. "x,x,y" equals "x,y,x", so the old text
// stays; "x,y,y" has the same names in other amounts and replaces it.
TEST_F(ServiceBlankTest, ServiceNotesCompareAsMultisets) {
  blank->SetServNotes("x,y,x");
  trace().Clear();
  blank->SetServNotes("x,x,y");
  EXPECT_EQ(blank->GetServNotes(), "x,y,x") << "the same items: nothing changes";
  blank->SetServNotes("x,y,y");
  EXPECT_EQ(blank->GetServNotes(), "x,y,y");
}

TEST_F(ServiceBlankTest, ClassAnswers) {
  const tServiceExMTFClass& c = ServiceExClass();
  EXPECT_EQ(c.GetPaymentTypeId(), 13);
  EXPECT_EQ(U(c.GetPaymentTypeName()), U("Служебный2"));
  // count carries the room in and the needed number out. With room for 1 the answer is false,
  // count becomes 2 and only ids[0] is written; with room for 3 it is true and both ids are
  // filled.
  int32_t ids[3] = {0, 0, 0}, count = 1;
  EXPECT_FALSE(c.GetTemplateIds(ids, count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ids[0], 2300);
  EXPECT_EQ(ids[1], 0) << "beyond the room";
  count = 3;
  EXPECT_TRUE(c.GetTemplateIds(ids, count));
  EXPECT_EQ(ids[1], 2300);

  // The description takes the first phone of each list, so 222 does not appear, and pads the local
  // one to keep the arrows in line.
  const std::string stored = "localPhones=111,222\r\ndestPhones=333\r\n";
  EXPECT_EQ(c.DescribeData(reinterpret_cast<const uint8_t*>(stored.data()), int32_t(stored.size())),
            "111      -> 333");
  EXPECT_EQ(c.DescribeData(nullptr, 0), "");
  std::string header;
  blank->GetHeaderText(5, header);
  // Built by count, because a literal of zero bytes would end at the first one and compare as
  // empty.
  EXPECT_EQ(header, std::string(3, '\0'));
  EXPECT_EQ(blank->GetTalkLimit(), NoLimit);
}

// Follows the usual two steps: ask with too little room, learn the size, then ask again with
// enough.
TEST_F(ServiceBlankTest, SaveToDataAnswersItsSizeAndCopiesOnlyWhenItFits) {
  const std::string text = Saved(*blank);
  std::vector<uint8_t> buffer(text.size(), 0xAB);
  // One byte short, the nearest miss. The call must report the full size and leave the buffer's
  // 0xAB filler alone, with no partial copy.
  int32_t size = int32_t(text.size()) - 1, code = -1;
  EXPECT_FALSE(blank->SaveToData(buffer.data(), size, &code));
  EXPECT_EQ(size, int32_t(text.size()));
  EXPECT_EQ(buffer[0], 0xAB);
  EXPECT_TRUE(blank->SaveToData(buffer.data(), size, &code));
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), text);
}
