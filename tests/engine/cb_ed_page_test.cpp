// The CB page with its DDCB / FDCB forms, and the ED page: every opcode swept, and the worked
// lines of both pages.
#include <array>

#include "tests/engine/engine_fixture.h"

namespace {

using CbEdPageTest = EngineTest;

constexpr std::array<const char*, 8> Registers = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
constexpr std::array<const char*, 8> Rotations = {"RLC", "RRC", "RL", "RR",
                                                  "SLA", "SRA", "SLL", "SRL"};

// The CB-page text of op on operand, where the register-copy forms name copy after a blank.
std::string CbText(uint8_t op, const std::string& operand, const std::string& copy) {
  const int x = op >> 6;
  const std::string bit = std::to_string((op >> 3) & 7);
  const std::string target = copy.empty() ? operand : operand + " " + copy;
  switch (x) {
    case 0: return std::string(Rotations[(op >> 3) & 7]) + " " + target;
    case 1: return "BIT " + bit + "," + operand;  // a test only: never a register copy
    case 2: return "RES " + bit + "," + target;
    default: return "SET " + bit + "," + target;
  }
}

TEST_F(CbEdPageTest, EveryCBOpcode) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    const auto op = static_cast<uint8_t>(opcode);
    const DecodedItem expected = {CbText(op, Registers[op & 7], ""), 2};
    EXPECT_EQ(Decode({0xCB, op}), expected) << HexBytes({0xCB, op});
  }
}

// Indexed, every form works on the memory operand; with z other than 6 the rotations, RES and
// SET also name the plain register that gets a copy of the result.
TEST_F(CbEdPageTest, EveryIndexedCBOpcode) {
  struct Form {
    uint8_t prefix;
    uint8_t displacement;
    const char* operand;
  };
  for (const Form form : {Form{0xDD, 0x05, "(IX+$05)"}, Form{0xFD, 0xFE, "(IY-2)"},
                          Form{0xDD, 0x80, "(IX-128)"}}) {
    for (int opcode = 0; opcode < 256; ++opcode) {
      const auto op = static_cast<uint8_t>(opcode);
      const std::string copy = (op & 7) == 6 ? "" : Registers[op & 7];
      const DecodedItem expected = {CbText(op, form.operand, copy), 4};
      const std::vector<uint8_t> bytes = {form.prefix, 0xCB, form.displacement, op};
      EXPECT_EQ(Decode(bytes), expected) << HexBytes(bytes);
    }
  }
}

TEST_F(CbEdPageTest, WorkedCBLines) {
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> examples = {
      {{0xCB, 0x00}, "RLC B"},
      {{0xCB, 0x36}, "SLL (HL)"},
      {{0xCB, 0x37}, "SLL A"},
      {{0xCB, 0x7E}, "BIT 7,(HL)"},
      {{0xCB, 0x9C}, "RES 3,H"},
      {{0xCB, 0xFF}, "SET 7,A"},
      {{0xDD, 0xCB, 0x05, 0x06}, "RLC (IX+$05)"},
      {{0xDD, 0xCB, 0x05, 0x00}, "RLC (IX+$05) B"},
      {{0xDD, 0xCB, 0x05, 0x07}, "RLC (IX+$05) A"},
      {{0xFD, 0xCB, 0xFE, 0x46}, "BIT 0,(IY-2)"},
      {{0xFD, 0xCB, 0xFE, 0x40}, "BIT 0,(IY-2)"},
      {{0xDD, 0xCB, 0x7F, 0x9E}, "RES 3,(IX+$7F)"},
      {{0xDD, 0xCB, 0x80, 0xFC}, "SET 7,(IX-128) H"},
      {{0xFD, 0xCB, 0x00, 0xAD}, "RES 5,(IY+$00) L"},
      {{0xFD, 0xDD, 0xCB, 0x01, 0x16}, "RL (IX+$01)"},
  };
  for (const auto& [bytes, text] : examples) {
    const int length = static_cast<int>(bytes.size());
    EXPECT_EQ(Decode(bytes), (DecodedItem{text, length})) << HexBytes(bytes);
  }
}

TEST_F(CbEdPageTest, IndexedCBBytesInMemoryOrder) {
  format = FormatBytesAsComments;
  EXPECT_EQ(FirstLine({0xDD, 0xCB, 0x05, 0x06}), "8000 RLC (IX+$05) ; DD CB 05 06 ");
}

// ED $40 to $7F, row by row (y), for ED op 34 12: the direct loads read $1234.
constexpr std::array<const char*, 64> EdGroup1 = {
    "IN B,(C)", "OUT (C),B", "SBC HL,BC", "LD ($1234),BC", "NEG", "RETN", "IM 0", "LD I,A",
    "IN C,(C)", "OUT (C),C", "ADC HL,BC", "LD BC,($1234)", "NEG", "RETI", "IM 0", "LD R,A",
    "IN D,(C)", "OUT (C),D", "SBC HL,DE", "LD ($1234),DE", "NEG", "RETN", "IM 1", "LD A,I",
    "IN E,(C)", "OUT (C),E", "ADC HL,DE", "LD DE,($1234)", "NEG", "RETN", "IM 2", "LD A,R",
    "IN H,(C)", "OUT (C),H", "SBC HL,HL", "LD ($1234),HL", "NEG", "RETN", "IM 0", "RRD",
    "IN L,(C)", "OUT (C),L", "ADC HL,HL", "LD HL,($1234)", "NEG", "RETN", "IM 0", "RLD",
    "IN,(C);????????????????", "OUT (C),0;?????????????????", "SBC HL,SP", "LD ($1234),SP",
    "NEG", "RETN", "IM 1", "NOP",
    "IN A,(C)", "OUT (C),A", "ADC HL,SP", "LD SP,($1234)", "NEG", "RETN", "IM 2", "NOP",
};

// ED $A0 to $BF, row by row; the block instructions take z = 0 to 3 only.
constexpr std::array<const char*, 32> EdBlock = {
    "LDI",  "CPI",  "INI",  "OUTI",  "NOP", "NOP", "NOP", "NOP",
    "LDD",  "CPD",  "IND",  "OUTD",  "NOP", "NOP", "NOP", "NOP",
    "LDIR", "CPIR", "INIR", "OUTIR", "NOP", "NOP", "NOP", "NOP",
    "LDDR", "CPDR", "INDR", "OUTDR", "NOP", "NOP", "NOP", "NOP",
};

DecodedItem ExpectedED(int op) {
  if (op >= 0x40 && op <= 0x7F) return {EdGroup1[op - 0x40], (op & 7) == 3 ? 4 : 2};
  if (op >= 0xA0 && op <= 0xBF) return {EdBlock[op - 0xA0], 2};
  return {"NOP", 2};
}

// An index prefix does not reach the ED page: its texts stay with HL, H and L.
TEST_F(CbEdPageTest, EveryEDOpcodeAlsoBehindAPrefix) {
  for (const std::vector<uint8_t>& prefixes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{0xDD}, std::vector<uint8_t>{0xFD}}) {
    for (int opcode = 0; opcode < 256; ++opcode) {
      std::vector<uint8_t> bytes = prefixes;
      bytes.insert(bytes.end(), {0xED, static_cast<uint8_t>(opcode), 0x34, 0x12});
      DecodedItem expected = ExpectedED(opcode);
      expected.length += static_cast<int>(prefixes.size());
      EXPECT_EQ(Decode(bytes), expected) << HexBytes(bytes);
    }
  }
}

TEST_F(CbEdPageTest, EDItemsEndWhereTheyShould) {
  format = FormatBytesAsComments;
  Place(0x8000, {0xED, 0x00, 0x34, 0xFD, 0xED, 0x43, 0x34, 0x12, 0xDD, 0xED, 0x6A});
  DisassembleRange(0x8000, 0x800B);
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{
                                "8000 NOP ; ED 00 ",
                                "8002 INC (HL) ; 34 ",
                                "8003 LD ($1234),BC ; FD ED 43 34 12 ",
                                "8008 ADC HL,HL ; DD ED 6A ",
                            }));
}

}  // namespace
