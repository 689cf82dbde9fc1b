// The message catalogue: every code of both directions has its name and a layout whose
// fields fit the block and do not overlap, each block's size and field places those of its
// record.
#include "messages/message_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/message_codes.h"
#include "message_blocks.h"

namespace {
struct Code {
  MessageDirection direction;
  uint32_t code;
  const char* name;
};

#define PT_TO_MODULE(name, code) {MessageDirection::ToModule, code, #name},
#define PT_TO_HOST(name, code) {MessageDirection::ToHost, code, #name},
const std::vector<Code> kCodes = {PT_HOST_MESSAGES(PT_TO_MODULE) PT_MODULE_MESSAGES(PT_TO_HOST)};
#undef PT_TO_MODULE
#undef PT_TO_HOST

bool IsArea(const FieldLayout& f) {
  return f.kind == FieldKind::AreaText || f.kind == FieldKind::AreaBytes;
}

TEST(MessageCatalogue, EveryCodeOfBothDirectionsHasItsNameAndLayout) {
  for (const Code& c : kCodes) {
    const MessageLayout* layout = FindMessage(c.direction, c.code);
    ASSERT_NE(layout, nullptr) << c.name;
    EXPECT_STREQ(layout->name, c.name);
    EXPECT_EQ(MessageName(c.direction, c.code), c.name);
  }
  EXPECT_EQ(AllMessages().size(), kCodes.size()) << "a layout for a code of no list";
}

TEST(MessageCatalogue, TheSameNumberMeansDifferentMessagesInTheTwoDirections) {
  EXPECT_EQ(MessageName(MessageDirection::ToModule, 0x50001), "PTM_FORM_SHOW");
  EXPECT_EQ(MessageName(MessageDirection::ToHost, 0x50001), "HCM_TARIFF_REQUEST");
  EXPECT_EQ(MessageName(MessageDirection::ToHost, 0x60001), "0x60001");
  EXPECT_EQ(HostMessageName(0x30013), nullptr);
  EXPECT_EQ(ModuleMessageName(0x20001), nullptr);
}

TEST(MessageCatalogue, FieldsLieInsideTheBlockAndDoNotOverlap) {
  for (const MessageLayout& m : AllMessages()) {
    SCOPED_TRACE(m.name);
    if (!m.hasBlock) {
      EXPECT_TRUE(m.fields.empty());
      continue;
    }
    // What the sender fills, and what the receiver answers, each form one record.
    for (bool answered : {false, true}) {
      std::vector<bool> used(m.size, false);
      for (const FieldLayout& f : m.fields) {
        if (IsArea(f)) {
          EXPECT_NE(m.Field(f.lengthField), nullptr) << f.name;
          EXPECT_NE(m.Field(f.offsetField), nullptr) << f.name;
          continue;
        }
        EXPECT_GE(f.offset, 9u) << f.name << " overlaps the header";
        if (f.width == 0) {
          EXPECT_LE(f.offset, m.size) << f.name;
          continue;
        }
        ASSERT_LE(f.offset + f.width, m.size) << f.name;
        const bool wanted = f.dir == FieldDir::InOut || (f.dir == FieldDir::Out) == answered;
        if (!wanted) continue;
        for (uint32_t i = f.offset; i < f.offset + f.width; ++i) {
          EXPECT_FALSE(used[i]) << f.name << " overlaps at " << i;
          used[i] = true;
        }
      }
    }
  }
}

const tMessageBlock* RecordOf(const MessageLayout& m) {
  for (const tMessageBlock& b : MessageBlocks())
    if (b.code == m.code && b.toHost == (m.direction == MessageDirection::ToHost)) return &b;
  return nullptr;
}

// The catalogue states its places from the records; the test's table of records names the
// same places independently, so a row typed by hand, or taken from the wrong member,
// differs here.
TEST(MessageCatalogue, EveryBlockHasItsRecordsSizeAndPlaces) {
  size_t withBlock = 0;
  for (const MessageLayout& m : AllMessages()) {
    SCOPED_TRACE(m.name);
    const tMessageBlock* record = RecordOf(m);
    if (!m.hasBlock) {
      EXPECT_EQ(record, nullptr) << "a record for a message without a block";
      continue;
    }
    ++withBlock;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(m.size, record->size);
    size_t placed = 0;
    for (const FieldLayout& f : m.fields) {
      if (IsArea(f)) continue;
      SCOPED_TRACE(std::string(f.name));
      ++placed;
      const auto same = [&f](const tBlockField& r) { return r.name == f.name; };
      const auto it = std::find_if(record->fields.begin(), record->fields.end(), same);
      ASSERT_NE(it, record->fields.end()) << "no member of the record";
      EXPECT_EQ(f.offset, it->place.offset);
      EXPECT_EQ(f.width, it->place.width);
      // A number's member is as wide as its kind reads.
      if (FixedWidthOf(f.kind) != 0) {
        EXPECT_EQ(f.width, FixedWidthOf(f.kind));
      }
    }
    EXPECT_EQ(placed, record->fields.size()) << "a record's field the catalogue lacks";
  }
  EXPECT_EQ(withBlock, MessageBlocks().size()) << "a record for a code of no layout";
}
}  // namespace
