// The three line layouts and the hexadecimal helpers every listing text goes through.
#include "tests/engine/engine_fixture.h"

namespace {

using LayoutTest = EngineTest;

struct LayoutCase {
  std::vector<uint8_t> bytes;
  uint16_t address;
  Mark mark;
  const char* noBytes;
  const char* bytesAsComments;
  const char* bytesAfterAddress;
};

// Layout 8 puts the text in column 20 for every item: a one-byte item is right-aligned in the
// 12-column byte field, four bytes fill it, and a fifth byte is left out. Layout 7 ends every
// line with the blank behind the last byte and shows all of them.
TEST_F(LayoutTest, EveryLayout) {
  const std::vector<LayoutCase> cases = {
      {{0x01, 0x34, 0x12}, 0x8000, MarkCode,
       "8000 LD BC,$1234", "8000 LD BC,$1234 ; 01 34 12 ", "8000    01 34 12   LD BC,$1234"},
      {{0x00}, 0x0000, MarkCode, "0000 NOP", "0000 NOP ; 00 ", "0000          00   NOP"},
      {{0x41}, 0x9000, MarkByte,
       "9000 DEFB $41;A", "9000 DEFB $41;A ; 41 ", "9000          41   DEFB $41;A"},
      {{0x34, 0x12}, 0x9001, MarkWord,
       "9001 DEFW $1234", "9001 DEFW $1234 ; 34 12 ", "9001       34 12   DEFW $1234"},
      {{0xDD, 0x36, 0xFD, 0x12}, 0x000A, MarkCode, "000A LD (IX-3),$12",
       "000A LD (IX-3),$12 ; DD 36 FD 12 ", "000A DD 36 FD 12   LD (IX-3),$12"},
      {{0xDD, 0xDD, 0x21, 0x34, 0x12}, 0xABCD, MarkCode, "ABCD LD IX,$1234",
       "ABCD LD IX,$1234 ; DD DD 21 34 12 ", "ABCD DD DD 21 34   LD IX,$1234"},
      {{0xFD, 0xED, 0x43, 0x34, 0x12}, 0x1000, MarkCode, "1000 LD ($1234),BC",
       "1000 LD ($1234),BC ; FD ED 43 34 12 ", "1000 FD ED 43 34   LD ($1234),BC"},
      {{0xC9}, 0xFFFF, MarkCode, "FFFF RET", "FFFF RET ; C9 ", "FFFF          C9   RET"},
      // A relative jump is two bytes: its offset is one operand byte, not a word.
      {{0x18, 0x05}, 0x0000, MarkCode,
       "0000 JR $0007", "0000 JR $0007 ; 18 05 ", "0000       18 05   JR $0007"},
      {{0x10, 0xFE}, 0x8000, MarkCode,
       "8000 DJNZ $8000", "8000 DJNZ $8000 ; 10 FE ", "8000       10 FE   DJNZ $8000"},
  };
  for (const LayoutCase& item : cases) {
    image.marks[item.address] = item.mark;
    for (const auto& [format, expected] : {std::pair{FormatNoBytes, item.noBytes},
                                           std::pair{FormatBytesAsComments, item.bytesAsComments},
                                           std::pair{FormatBytesAfterAddress,
                                                     item.bytesAfterAddress}}) {
      this->format = format;
      EXPECT_EQ(FirstLine(item.bytes, item.address), expected) << "layout " << static_cast<int>(format);
    }
    image.marks[item.address] = MarkCode;
  }
}

TEST_F(LayoutTest, OtherLayoutLeavesListedLinesAlone) {
  Place(0x8000, {0x00});
  format = FormatBytesAfterAddress;
  DisassembleRange(0x8000, 0x8001);
  format = FormatNoBytes;
  DisassembleRange(0x8000, 0x8001);
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{"8000          00   NOP", "8000 NOP"}));
}

TEST_F(LayoutTest, HexHelpersKeepTheLowBits) {
  EXPECT_EQ(HexByte(0x1FF), "$FF");
  EXPECT_EQ(HexByte(0), "$00");
  EXPECT_EQ(HexByte(-1), "$FF");
  EXPECT_EQ(HexByte(0xA), "$0A");
  EXPECT_EQ(HexWord(0x0A), "$000A");
  EXPECT_EQ(HexWord(0x12345), "$2345");
  EXPECT_EQ(HexWord(-2), "$FFFE");
  EXPECT_EQ(HexWord(0xABCD), "$ABCD");
}

}  // namespace
