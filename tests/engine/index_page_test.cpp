// The DD and FD index forms of the main page: every opcode swept behind each prefix, the worked
// examples, prefix chains of any length, and a prefix followed by marked data.
#include <map>

#include "tests/engine/engine_fixture.h"

namespace {

class IndexPageTest : public EngineTest {
 protected:
  // The opcode's item without a prefix, one byte longer.
  DecodedItem Unprefixed(uint8_t opcode) {
    const DecodedItem item = Decode({opcode, 0x34, 0x12});
    return {item.text, item.length + 1};
  }
};

// The opcodes that DD changes, for DD op 34 12 with the opcode at $8000: d reads $34, a
// following n reads $12, nn reads $1234. Every other opcode keeps its unprefixed text and is one
// byte longer. FD gives the same texts with IY in place of IX.
const std::map<int, DecodedItem> IndexForms = {
    {0x09, {"ADD IX,BC", 2}}, {0x19, {"ADD IX,DE", 2}},
    {0x29, {"ADD IX,IX", 2}}, {0x39, {"ADD IX,SP", 2}},
    {0x21, {"LD IX,$1234", 4}}, {0x22, {"LD  ($1234),IX", 4}}, {0x2A, {"LD IX,($1234)", 4}},
    {0x23, {"INC IX", 2}}, {0x2B, {"DEC IX", 2}},
    {0x24, {"INC IXH", 2}}, {0x25, {"DEC IXH", 2}}, {0x26, {"LD IXH,$34", 3}},
    {0x2C, {"INC IXL", 2}}, {0x2D, {"DEC IXL", 2}}, {0x2E, {"LD IXL,$34", 3}},
    {0x34, {"INC (IX+$34)", 3}}, {0x35, {"DEC (IX+$34)", 3}}, {0x36, {"LD (IX+$34),$12", 4}},

    {0x44, {"LD B,IXH", 2}}, {0x45, {"LD B,IXL", 2}}, {0x46, {"LD B,(IX+$34)", 3}},
    {0x4C, {"LD C,IXH", 2}}, {0x4D, {"LD C,IXL", 2}}, {0x4E, {"LD C,(IX+$34)", 3}},
    {0x54, {"LD D,IXH", 2}}, {0x55, {"LD D,IXL", 2}}, {0x56, {"LD D,(IX+$34)", 3}},
    {0x5C, {"LD E,IXH", 2}}, {0x5D, {"LD E,IXL", 2}}, {0x5E, {"LD E,(IX+$34)", 3}},
    {0x60, {"LD IXH,B", 2}}, {0x61, {"LD IXH,C", 2}}, {0x62, {"LD IXH,D", 2}},
    {0x63, {"LD IXH,E", 2}}, {0x64, {"LD IXH,IXH", 2}}, {0x65, {"LD IXH,IXL", 2}},
    {0x66, {"LD H,(IX+$34)", 3}}, {0x67, {"LD IXH,A", 2}},
    {0x68, {"LD IXL,B", 2}}, {0x69, {"LD IXL,C", 2}}, {0x6A, {"LD IXL,D", 2}},
    {0x6B, {"LD IXL,E", 2}}, {0x6C, {"LD IXL,IXH", 2}}, {0x6D, {"LD IXL,IXL", 2}},
    {0x6E, {"LD L,(IX+$34)", 3}}, {0x6F, {"LD IXL,A", 2}},
    {0x70, {"LD (IX+$34),B", 3}}, {0x71, {"LD (IX+$34),C", 3}}, {0x72, {"LD (IX+$34),D", 3}},
    {0x73, {"LD (IX+$34),E", 3}}, {0x74, {"LD (IX+$34),H", 3}}, {0x75, {"LD (IX+$34),L", 3}},
    {0x77, {"LD (IX+$34),A", 3}},
    {0x7C, {"LD A,IXH", 2}}, {0x7D, {"LD A,IXL", 2}}, {0x7E, {"LD A,(IX+$34)", 3}},

    {0x84, {"ADD A,IXH", 2}}, {0x85, {"ADD A,IXL", 2}}, {0x86, {"ADD A,(IX+$34)", 3}},
    {0x8C, {"ADC A,IXH", 2}}, {0x8D, {"ADC A,IXL", 2}}, {0x8E, {"ADC A,(IX+$34)", 3}},
    {0x94, {"SUB  IXH", 2}}, {0x95, {"SUB  IXL", 2}}, {0x96, {"SUB  (IX+$34)", 3}},
    {0x9C, {"SBC A,IXH", 2}}, {0x9D, {"SBC A,IXL", 2}}, {0x9E, {"SBC A,(IX+$34)", 3}},
    {0xA4, {"AND  IXH", 2}}, {0xA5, {"AND  IXL", 2}}, {0xA6, {"AND  (IX+$34)", 3}},
    {0xAC, {"XOR  IXH", 2}}, {0xAD, {"XOR  IXL", 2}}, {0xAE, {"XOR  (IX+$34)", 3}},
    {0xB4, {"OR  IXH", 2}}, {0xB5, {"OR  IXL", 2}}, {0xB6, {"OR  (IX+$34)", 3}},
    {0xBC, {"CP  IXH", 2}}, {0xBD, {"CP  IXL", 2}}, {0xBE, {"CP  (IX+$34)", 3}},

    {0xCB, {"RL (IX+$34) D", 4}},  // DD CB d op with op $12
    {0xE1, {"POP IX", 2}}, {0xE3, {"EX (SP),IX", 2}}, {0xE5, {"PUSH IX", 2}},
    {0xE9, {"JP (IX)", 2}}, {0xF9, {"LD SP,IX", 2}},
};

std::string WithIY(std::string text) {
  for (std::size_t at = text.find("IX"); at != std::string::npos; at = text.find("IX", at)) {
    text[at + 1] = 'Y';
  }
  return text;
}

// The prefix stands at $7FFF so that the opcode is at $8000, as in the unprefixed sweep: the
// opcodes that a prefix leaves alone then list exactly as without it, relative targets included.
TEST_F(IndexPageTest, EveryOpcodeBehindDDAndFD) {
  for (const uint8_t prefix : {0xDD, 0xFD}) {
    for (int opcode = 0; opcode < 256; ++opcode) {
      const auto op = static_cast<uint8_t>(opcode);
      const auto changed = IndexForms.find(opcode);
      DecodedItem expected = changed == IndexForms.end() ? Unprefixed(op) : changed->second;
      if (prefix == 0xFD && changed != IndexForms.end()) expected.text = WithIY(expected.text);
      const std::vector<uint8_t> bytes = {prefix, op, 0x34, 0x12};
      EXPECT_EQ(Decode(bytes, 0x7FFF), expected) << HexBytes(bytes);
    }
  }
}

TEST_F(IndexPageTest, WorkedExamples) {
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> examples = {
      {{0xDD, 0x76}, "HALT"},
      {{0xDD, 0x36, 0xFD, 0x12}, "LD (IX-3),$12"},
      {{0xFD, 0x36, 0x05, 0x12}, "LD (IY+$05),$12"},
      {{0xDD, 0x34, 0x05}, "INC (IX+$05)"},
      {{0xFD, 0x35, 0xFF}, "DEC (IY-1)"},
      {{0xDD, 0x26, 0x12}, "LD IXH,$12"},
      {{0xDD, 0x46, 0x05}, "LD B,(IX+$05)"},
      {{0xDD, 0x7E, 0x80}, "LD A,(IX-128)"},
      {{0xDD, 0x70, 0x01}, "LD (IX+$01),B"},
      {{0xDD, 0x6E, 0x02}, "LD L,(IX+$02)"},
      {{0xDD, 0x75, 0x02}, "LD (IX+$02),L"},
      {{0xDD, 0x65}, "LD IXH,IXL"},
      {{0xDD, 0x6C}, "LD IXL,IXH"},
      {{0xFD, 0x44}, "LD B,IYH"},
      {{0xFD, 0x7D}, "LD A,IYL"},
      {{0xDD, 0x40}, "LD B,B"},
      {{0xDD, 0x86, 0x80}, "ADD A,(IX-128)"},
      {{0xDD, 0xBE, 0x05}, "CP  (IX+$05)"},
      {{0xDD, 0xAE, 0xFE}, "XOR  (IX-2)"},
      {{0xFD, 0x96, 0x00}, "SUB  (IY+$00)"},
      {{0xFD, 0x86, 0x7F}, "ADD A,(IY+$7F)"},
      {{0xDD, 0x4E, 0xF6}, "LD C,(IX-10)"},
      {{0xFD, 0x09}, "ADD IY,BC"},
      {{0xDD, 0x22, 0x34, 0x12}, "LD  ($1234),IX"},
      {{0xFD, 0x2A, 0x34, 0x12}, "LD IY,($1234)"},
      {{0xDD, 0xEB}, "EX DE,HL"},
      {{0xDD, 0x00}, "NOP"},
      {{0xDD, 0x3E, 0x12}, "LD A,$12"},
      {{0xDD, 0xCD, 0x34, 0x12}, "CALL $1234"},
      {{0xDD, 0xED, 0x4A}, "ADC HL,BC"},
      {{0xDD, 0xDD, 0x21, 0x34, 0x12}, "LD IX,$1234"},
      {{0xDD, 0xFD, 0x21, 0x34, 0x12}, "LD IY,$1234"},
      {{0xFD, 0xDD, 0x21, 0x34, 0x12}, "LD IX,$1234"},
  };
  for (const auto& [bytes, text] : examples) {
    const int length = static_cast<int>(bytes.size());
    EXPECT_EQ(Decode(bytes), (DecodedItem{text, length})) << HexBytes(bytes);
  }
}

// A negative displacement is written in decimal with as many digits as it has: the texts on
// both sides of each change in their number, and the positive ones in hexadecimal.
TEST_F(IndexPageTest, DisplacementDigitsOnEachSideOfTheirBoundaries) {
  const std::vector<std::pair<uint8_t, std::string>> displacements = {
      {0x00, "(IX+$00)"}, {0x63, "(IX+$63)"}, {0x64, "(IX+$64)"}, {0x7F, "(IX+$7F)"},
      {0xFF, "(IX-1)"},   {0xF7, "(IX-9)"},   {0xF6, "(IX-10)"},  {0x9D, "(IX-99)"},
      {0x9C, "(IX-100)"}, {0x81, "(IX-127)"}, {0x80, "(IX-128)"},
  };
  for (const auto& [displacement, operand] : displacements) {
    EXPECT_EQ(FirstLine({0xDD, 0x7E, displacement}), "8000 LD A," + operand) << operand;
  }
}

// The displacement comes straight after the opcode, before the immediate byte; both, and every
// prefix, are in the line's bytes in memory order.
TEST_F(IndexPageTest, ByteOrderOfAnIndexedLoad) {
  format = FormatBytesAsComments;
  EXPECT_EQ(FirstLine({0xFD, 0xDD, 0x36, 0x80, 0x7F}), "8000 LD (IX-128),$7F ; FD DD 36 80 7F ");
}

TEST_F(IndexPageTest, LongPrefixChainIsOneItem) {
  // Far more prefixes than a nested decode of one level per prefix could take on the stack.
  constexpr int chainLength = 60000;
  for (int offset = 0; offset < chainLength - 1; ++offset) image.bytes[0x0100 + offset] = 0xDD;
  Place(0x0100 + chainLength - 1, {0xFD, 0x21, 0x34, 0x12});
  format = FormatBytesAfterAddress;
  DisassembleRange(0x0100, 0x0101);
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"0100 DD DD DD DD   LD IY,$1234"});
  EXPECT_EQ(pc, 0x0100 + chainLength + 3);
}

TEST_F(IndexPageTest, PrefixChainAcrossTheTopOfMemoryEndsTheRun) {
  for (int address = 0x0005; address <= 0xFFFF; ++address) image.bytes[address] = 0xFD;
  image.bytes[0x0000] = 0x23;
  DisassembleRange(0x0005, 0x0010);
  // The item ends at $0001, below the end, yet the run may not start over at the bottom.
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"0005 INC IY"});
  EXPECT_EQ(pc, 0x0001);
}

// With all of memory prefixes no opcode ever comes: the item ends when the chain has come round
// to its own first byte, and so does the run.
TEST_F(IndexPageTest, MemoryFullOfPrefixesEndsTheRun) {
  for (const uint16_t start : {0x0000, 0x1234}) {
    image.bytes.fill(0xDD);
    image.bytes[0x8000] = 0xFD;
    ListingClear();
    DisassembleRange(start, 65536);
    ASSERT_EQ(ListingCount(), 1);
    EXPECT_EQ(ListingLine(0), Hex(start, 4) + " NOP");
    EXPECT_EQ(pc, start);
  }
}

TEST_F(IndexPageTest, PrefixFollowedByMarkedData) {
  format = FormatBytesAfterAddress;
  Place(0x8000, {0xDD, 0x41, 0xFD, 0x34, 0x12, 0x00});
  image.marks[0x8001] = MarkByte;
  image.marks[0x8003] = MarkWord;
  DisassembleRange(0x8000, 0x8006);
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{
                                "8000       DD 41   DEFB $41;A",
                                "8002    FD 34 12   DEFW $1234",
                                "8005          00   NOP",
                            }));
}

// The mark is read at each byte of a chain; the first byte of the item is marked code here.
TEST_F(IndexPageTest, MarkBehindSeveralPrefixes) {
  format = FormatBytesAsComments;
  Place(0x8000, {0xDD, 0xFD, 0xDD, 0x3B});
  image.marks[0x8003] = MarkByte;
  DisassembleRange(0x8000, 0x8001);
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"8000 DEFB $3B;; ; DD FD DD 3B "});
}

}  // namespace
