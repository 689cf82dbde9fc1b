// Every message's parameter block, declared once: the module reads and writes its fields at
// offsetof(...) and checks sizeof(...) as the minimum; the host's catalogue takes its field
// places from the same records. Each record starts with the header and is checked field by
// field against the protocol's offsets, so a layout never changes by accident.
//
// The records only describe the layout: a block is untrusted and unaligned, so its fields
// are still read and written through BlockGet/BlockPut and the text helpers, never by
// casting the block pointer to a record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/param_block.h"
#include "protocol/call_info_record.h"

#pragma pack(push, 1)

// --- Shared by many messages ---

// One 32-bit value: an answer, a number, a handle. A byte or a party letter travels in the
// value's first byte.
struct tPTOneValueBlock {
  tPTParamHeader header;
  union {
    int32_t value;
    uint8_t byte;
  };
};

// Two 32-bit values: a call and its change, a blank and its template, a point.
struct tPTTwoValuesBlock {
  tPTParamHeader header;
  int32_t first;
  int32_t second;
};

// One date-time (days since 30 December 1899).
struct tPTTimeBlock {
  tPTParamHeader header;
  double time;
};

// A party letter and a call handle.
struct tPTLetterCallBlock {
  tPTParamHeader header;
  char letter;
  uint32_t call;
};

// One 32-bit value and a data area: a property id and its value, a help index and its
// text, the window and the stored data to show.
struct tPTValueAndAreaBlock {
  tPTParamHeader header;
  int32_t value;
  tPTDataArea area;
};

// A length and the bytes after it, up to the block's end (the smallest block has one).
struct tPTLengthAndBytesBlock {
  tPTParamHeader header;
  int32_t length;
  uint8_t bytes[1];
};

// A call's text: the room told, the text, and an int32 the module sends as 0.
struct tPTCallTextBlock {
  tPTParamHeader header;
  int32_t room;
  char text[129];
  int32_t reserved;
};

// --- Host to module ---

struct tPTObjectCreateBlock {
  tPTParamHeader header;
  uint32_t hostHandle;
  uint32_t sessionHandle;
  int64_t blankId;
  tPTDataArea data;
  uint32_t blankHandle;  // answer
};

struct tPTEvalFieldBlock {
  tPTParamHeader header;
  uint32_t blankHandle;
  char fieldName[33];
  uint8_t reserved46[8];
  tPTDataArea value;  // the field value record
  int32_t templateId;
};

struct tPTParseNumberBlock {
  tPTParamHeader header;
  uint8_t number[65];  // short text[64]
  uint8_t part2[65];   // answer
  uint8_t part1[65];   // answer
};

struct tPTDialAddressesBlock {
  tPTParamHeader header;
  char letter;
  uint8_t list[4415];  // answer: the list's image, a count and 11 call information records
};

struct tPTValueAndFlagBlock {
  tPTParamHeader header;
  int32_t value;
  uint8_t flag;
};

struct tPTHeaderTextBlock {
  tPTParamHeader header;
  int32_t index;
  uint8_t text[101];  // answer, short text[100]
};

struct tPTCallTextOfPartyBlock {
  tPTParamHeader header;
  int32_t kind;
  char letter;
  uint8_t text[101];  // answer, short text[100]
  uint8_t reserved115[4];
};

// The values run from values to the block's end; count says how many.
struct tPTValueListBlock {
  tPTParamHeader header;
  int32_t value;
  uint8_t flag;
  int32_t count;
  int32_t values[1];
};

struct tPTDescribeDataBlock {
  tPTParamHeader header;
  char text[1029];  // answer
  tPTDataArea data;
};

// --- Module to host ---

struct tPTKeyBlock {
  tPTParamHeader header;
  uint16_t key;
  int32_t shift;
  uint8_t handled;  // answer
};

struct tPTChannelTextBlock {
  tPTParamHeader header;
  int32_t channel;
  int32_t kind;
  int32_t room;
  char text[32769];  // answer
  int32_t textStop;  // zeroed by the module before it reads the text
};

struct tPTHostValueBlock {
  tPTParamHeader header;
  int32_t id;
  int32_t size;
  int32_t value;  // answer
};

// The channel numbers follow the record, as many as channelCount, at channelOffset.
struct tPTFindChannelsBlock {
  tPTParamHeader header;
  uint8_t phone[65];  // short text[64]
  int32_t lookupArg1;
  int32_t lookupArg2;
  int32_t channelCount;
  int32_t channelOffset;
  char phoneText[65];  // answer
};

struct tPTDialAddressBlock {
  tPTParamHeader header;
  uint8_t empty;  // 1: no record
  tCallInfoRecord record;
};

struct tPTTariffDataBlock {
  tPTParamHeader header;
  int32_t a;
  int32_t b;
  int64_t c;
  int64_t d;
};

struct tPTBlankDataBlock {
  tPTParamHeader header;
  int32_t dataSize;
  char data[8192];  // answer
  uint8_t spare;
};

struct tPTShowMessageBlock {
  tPTParamHeader header;
  int32_t textSize;
  char text[257];
  int32_t reserved;
};

struct tPTCallerNumberBlock {
  tPTParamHeader header;
  int32_t room;
  char text[65];  // answer
  int32_t reserved;
};

struct tPTBlankIdBlock {
  tPTParamHeader header;
  int32_t size;
  int64_t blankId;
  int32_t reserved;
};

struct tPTTariffErrorTextBlock {
  tPTParamHeader header;
  int32_t dbIndex;
  int32_t errorCode;
  char text[1025];  // answer
  int32_t reserved;
};

#pragma pack(pop)

// The layouts against the protocol's tables, offsets from the block's first byte.
#define PT_BLOCK_AT(type, field, offset) static_assert(offsetof(type, field) == (offset))

static_assert(sizeof(tPTOneValueBlock) == 13);
PT_BLOCK_AT(tPTOneValueBlock, value, 9);
PT_BLOCK_AT(tPTOneValueBlock, byte, 9);

static_assert(sizeof(tPTTwoValuesBlock) == 17);
PT_BLOCK_AT(tPTTwoValuesBlock, first, 9);
PT_BLOCK_AT(tPTTwoValuesBlock, second, 13);

static_assert(sizeof(tPTTimeBlock) == 17);
PT_BLOCK_AT(tPTTimeBlock, time, 9);

static_assert(sizeof(tPTLetterCallBlock) == 14);
PT_BLOCK_AT(tPTLetterCallBlock, letter, 9);
PT_BLOCK_AT(tPTLetterCallBlock, call, 10);

static_assert(sizeof(tPTValueAndAreaBlock) == 21);
PT_BLOCK_AT(tPTValueAndAreaBlock, value, 9);
PT_BLOCK_AT(tPTValueAndAreaBlock, area.length, 13);
PT_BLOCK_AT(tPTValueAndAreaBlock, area.offset, 17);

static_assert(sizeof(tPTLengthAndBytesBlock) == 14);
PT_BLOCK_AT(tPTLengthAndBytesBlock, length, 9);
PT_BLOCK_AT(tPTLengthAndBytesBlock, bytes, 13);

static_assert(sizeof(tPTCallTextBlock) == 146);
PT_BLOCK_AT(tPTCallTextBlock, room, 9);
PT_BLOCK_AT(tPTCallTextBlock, text, 13);
PT_BLOCK_AT(tPTCallTextBlock, reserved, 142);

static_assert(sizeof(tPTObjectCreateBlock) == 37);
PT_BLOCK_AT(tPTObjectCreateBlock, hostHandle, 9);
PT_BLOCK_AT(tPTObjectCreateBlock, sessionHandle, 13);
PT_BLOCK_AT(tPTObjectCreateBlock, blankId, 17);
PT_BLOCK_AT(tPTObjectCreateBlock, data.length, 25);
PT_BLOCK_AT(tPTObjectCreateBlock, data.offset, 29);
PT_BLOCK_AT(tPTObjectCreateBlock, blankHandle, 33);

static_assert(sizeof(tPTEvalFieldBlock) == 66);
PT_BLOCK_AT(tPTEvalFieldBlock, blankHandle, 9);
PT_BLOCK_AT(tPTEvalFieldBlock, fieldName, 13);
PT_BLOCK_AT(tPTEvalFieldBlock, value.length, 54);
PT_BLOCK_AT(tPTEvalFieldBlock, value.offset, 58);
PT_BLOCK_AT(tPTEvalFieldBlock, templateId, 62);

static_assert(sizeof(tPTParseNumberBlock) == 204);
PT_BLOCK_AT(tPTParseNumberBlock, number, 9);
PT_BLOCK_AT(tPTParseNumberBlock, part2, 74);
PT_BLOCK_AT(tPTParseNumberBlock, part1, 139);

static_assert(sizeof(tPTDialAddressesBlock) == 4425);
PT_BLOCK_AT(tPTDialAddressesBlock, letter, 9);
PT_BLOCK_AT(tPTDialAddressesBlock, list, 10);

static_assert(sizeof(tPTValueAndFlagBlock) == 14);
PT_BLOCK_AT(tPTValueAndFlagBlock, value, 9);
PT_BLOCK_AT(tPTValueAndFlagBlock, flag, 13);

static_assert(sizeof(tPTHeaderTextBlock) == 114);
PT_BLOCK_AT(tPTHeaderTextBlock, index, 9);
PT_BLOCK_AT(tPTHeaderTextBlock, text, 13);

static_assert(sizeof(tPTCallTextOfPartyBlock) == 119);
PT_BLOCK_AT(tPTCallTextOfPartyBlock, kind, 9);
PT_BLOCK_AT(tPTCallTextOfPartyBlock, letter, 13);
PT_BLOCK_AT(tPTCallTextOfPartyBlock, text, 14);

static_assert(sizeof(tPTValueListBlock) == 22);
PT_BLOCK_AT(tPTValueListBlock, value, 9);
PT_BLOCK_AT(tPTValueListBlock, flag, 13);
PT_BLOCK_AT(tPTValueListBlock, count, 14);
PT_BLOCK_AT(tPTValueListBlock, values, 18);

static_assert(sizeof(tPTDescribeDataBlock) == 1046);
PT_BLOCK_AT(tPTDescribeDataBlock, text, 9);
PT_BLOCK_AT(tPTDescribeDataBlock, data.length, 1038);
PT_BLOCK_AT(tPTDescribeDataBlock, data.offset, 1042);

static_assert(sizeof(tPTKeyBlock) == 16);
PT_BLOCK_AT(tPTKeyBlock, key, 9);
PT_BLOCK_AT(tPTKeyBlock, shift, 11);
PT_BLOCK_AT(tPTKeyBlock, handled, 15);

static_assert(sizeof(tPTChannelTextBlock) == 32794);
PT_BLOCK_AT(tPTChannelTextBlock, channel, 9);
PT_BLOCK_AT(tPTChannelTextBlock, kind, 13);
PT_BLOCK_AT(tPTChannelTextBlock, room, 17);
PT_BLOCK_AT(tPTChannelTextBlock, text, 21);
PT_BLOCK_AT(tPTChannelTextBlock, textStop, 32790);

static_assert(sizeof(tPTHostValueBlock) == 21);
PT_BLOCK_AT(tPTHostValueBlock, id, 9);
PT_BLOCK_AT(tPTHostValueBlock, size, 13);
PT_BLOCK_AT(tPTHostValueBlock, value, 17);

static_assert(sizeof(tPTFindChannelsBlock) == 155);
PT_BLOCK_AT(tPTFindChannelsBlock, phone, 9);
PT_BLOCK_AT(tPTFindChannelsBlock, lookupArg1, 74);
PT_BLOCK_AT(tPTFindChannelsBlock, lookupArg2, 78);
PT_BLOCK_AT(tPTFindChannelsBlock, channelCount, 82);
PT_BLOCK_AT(tPTFindChannelsBlock, channelOffset, 86);
PT_BLOCK_AT(tPTFindChannelsBlock, phoneText, 90);

static_assert(sizeof(tPTDialAddressBlock) == 411);
PT_BLOCK_AT(tPTDialAddressBlock, empty, 9);
PT_BLOCK_AT(tPTDialAddressBlock, record, 10);

static_assert(sizeof(tPTTariffDataBlock) == 33);
PT_BLOCK_AT(tPTTariffDataBlock, a, 9);
PT_BLOCK_AT(tPTTariffDataBlock, b, 13);
PT_BLOCK_AT(tPTTariffDataBlock, c, 17);
PT_BLOCK_AT(tPTTariffDataBlock, d, 25);

static_assert(sizeof(tPTBlankDataBlock) == 8206);
PT_BLOCK_AT(tPTBlankDataBlock, dataSize, 9);
PT_BLOCK_AT(tPTBlankDataBlock, data, 13);

static_assert(sizeof(tPTShowMessageBlock) == 274);
PT_BLOCK_AT(tPTShowMessageBlock, textSize, 9);
PT_BLOCK_AT(tPTShowMessageBlock, text, 13);
PT_BLOCK_AT(tPTShowMessageBlock, reserved, 270);

static_assert(sizeof(tPTCallerNumberBlock) == 82);
PT_BLOCK_AT(tPTCallerNumberBlock, room, 9);
PT_BLOCK_AT(tPTCallerNumberBlock, text, 13);
PT_BLOCK_AT(tPTCallerNumberBlock, reserved, 78);

static_assert(sizeof(tPTBlankIdBlock) == 25);
PT_BLOCK_AT(tPTBlankIdBlock, size, 9);
PT_BLOCK_AT(tPTBlankIdBlock, blankId, 13);
PT_BLOCK_AT(tPTBlankIdBlock, reserved, 21);

static_assert(sizeof(tPTTariffErrorTextBlock) == 1046);
PT_BLOCK_AT(tPTTariffErrorTextBlock, dbIndex, 9);
PT_BLOCK_AT(tPTTariffErrorTextBlock, errorCode, 13);
PT_BLOCK_AT(tPTTariffErrorTextBlock, text, 17);
PT_BLOCK_AT(tPTTariffErrorTextBlock, reserved, 1042);

#undef PT_BLOCK_AT
