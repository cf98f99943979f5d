// The CB page with its DDCB / FDCB forms, and the ED page: every opcode swept, and the worked
// lines of both pages.
#include <array>

#include "tests/engine/engine_fixture.h"

namespace {

using CbEdPageTest = EngineTest;

// The CB page's texts by opcode, as the listing writes them.
constexpr std::array<const char*, 256> CBTexts = {
    "RLC B", "RLC C", "RLC D", "RLC E", "RLC H", "RLC L", "RLC (HL)", "RLC A",  // 00
    "RRC B", "RRC C", "RRC D", "RRC E", "RRC H", "RRC L", "RRC (HL)", "RRC A",  // 08
    "RL B", "RL C", "RL D", "RL E", "RL H", "RL L", "RL (HL)", "RL A",  // 10
    "RR B", "RR C", "RR D", "RR E", "RR H", "RR L", "RR (HL)", "RR A",  // 18
    "SLA B", "SLA C", "SLA D", "SLA E", "SLA H", "SLA L", "SLA (HL)", "SLA A",  // 20
    "SRA B", "SRA C", "SRA D", "SRA E", "SRA H", "SRA L", "SRA (HL)", "SRA A",  // 28
    "SLL B", "SLL C", "SLL D", "SLL E", "SLL H", "SLL L", "SLL (HL)", "SLL A",  // 30
    "SRL B", "SRL C", "SRL D", "SRL E", "SRL H", "SRL L", "SRL (HL)", "SRL A",  // 38
    "BIT 0,B", "BIT 0,C", "BIT 0,D", "BIT 0,E",  // 40
    "BIT 0,H", "BIT 0,L", "BIT 0,(HL)", "BIT 0,A",
    "BIT 1,B", "BIT 1,C", "BIT 1,D", "BIT 1,E",  // 48
    "BIT 1,H", "BIT 1,L", "BIT 1,(HL)", "BIT 1,A",
    "BIT 2,B", "BIT 2,C", "BIT 2,D", "BIT 2,E",  // 50
    "BIT 2,H", "BIT 2,L", "BIT 2,(HL)", "BIT 2,A",
    "BIT 3,B", "BIT 3,C", "BIT 3,D", "BIT 3,E",  // 58
    "BIT 3,H", "BIT 3,L", "BIT 3,(HL)", "BIT 3,A",
    "BIT 4,B", "BIT 4,C", "BIT 4,D", "BIT 4,E",  // 60
    "BIT 4,H", "BIT 4,L", "BIT 4,(HL)", "BIT 4,A",
    "BIT 5,B", "BIT 5,C", "BIT 5,D", "BIT 5,E",  // 68
    "BIT 5,H", "BIT 5,L", "BIT 5,(HL)", "BIT 5,A",
    "BIT 6,B", "BIT 6,C", "BIT 6,D", "BIT 6,E",  // 70
    "BIT 6,H", "BIT 6,L", "BIT 6,(HL)", "BIT 6,A",
    "BIT 7,B", "BIT 7,C", "BIT 7,D", "BIT 7,E",  // 78
    "BIT 7,H", "BIT 7,L", "BIT 7,(HL)", "BIT 7,A",
    "RES 0,B", "RES 0,C", "RES 0,D", "RES 0,E",  // 80
    "RES 0,H", "RES 0,L", "RES 0,(HL)", "RES 0,A",
    "RES 1,B", "RES 1,C", "RES 1,D", "RES 1,E",  // 88
    "RES 1,H", "RES 1,L", "RES 1,(HL)", "RES 1,A",
    "RES 2,B", "RES 2,C", "RES 2,D", "RES 2,E",  // 90
    "RES 2,H", "RES 2,L", "RES 2,(HL)", "RES 2,A",
    "RES 3,B", "RES 3,C", "RES 3,D", "RES 3,E",  // 98
    "RES 3,H", "RES 3,L", "RES 3,(HL)", "RES 3,A",
    "RES 4,B", "RES 4,C", "RES 4,D", "RES 4,E",  // A0
    "RES 4,H", "RES 4,L", "RES 4,(HL)", "RES 4,A",
    "RES 5,B", "RES 5,C", "RES 5,D", "RES 5,E",  // A8
    "RES 5,H", "RES 5,L", "RES 5,(HL)", "RES 5,A",
    "RES 6,B", "RES 6,C", "RES 6,D", "RES 6,E",  // B0
    "RES 6,H", "RES 6,L", "RES 6,(HL)", "RES 6,A",
    "RES 7,B", "RES 7,C", "RES 7,D", "RES 7,E",  // B8
    "RES 7,H", "RES 7,L", "RES 7,(HL)", "RES 7,A",
    "SET 0,B", "SET 0,C", "SET 0,D", "SET 0,E",  // C0
    "SET 0,H", "SET 0,L", "SET 0,(HL)", "SET 0,A",
    "SET 1,B", "SET 1,C", "SET 1,D", "SET 1,E",  // C8
    "SET 1,H", "SET 1,L", "SET 1,(HL)", "SET 1,A",
    "SET 2,B", "SET 2,C", "SET 2,D", "SET 2,E",  // D0
    "SET 2,H", "SET 2,L", "SET 2,(HL)", "SET 2,A",
    "SET 3,B", "SET 3,C", "SET 3,D", "SET 3,E",  // D8
    "SET 3,H", "SET 3,L", "SET 3,(HL)", "SET 3,A",
    "SET 4,B", "SET 4,C", "SET 4,D", "SET 4,E",  // E0
    "SET 4,H", "SET 4,L", "SET 4,(HL)", "SET 4,A",
    "SET 5,B", "SET 5,C", "SET 5,D", "SET 5,E",  // E8
    "SET 5,H", "SET 5,L", "SET 5,(HL)", "SET 5,A",
    "SET 6,B", "SET 6,C", "SET 6,D", "SET 6,E",  // F0
    "SET 6,H", "SET 6,L", "SET 6,(HL)", "SET 6,A",
    "SET 7,B", "SET 7,C", "SET 7,D", "SET 7,E",  // F8
    "SET 7,H", "SET 7,L", "SET 7,(HL)", "SET 7,A",
};

// The indexed forms by opcode, with "m" (lower case, unlike every mnemonic) for the memory operand: with z other than 6 the
// rotations, RES and SET also name the plain register that gets a copy of the result; BIT
// only tests.
constexpr std::array<const char*, 256> IndexedCBTexts = {
    "RLC m B", "RLC m C", "RLC m D", "RLC m E", "RLC m H", "RLC m L", "RLC m", "RLC m A",  // 00
    "RRC m B", "RRC m C", "RRC m D", "RRC m E", "RRC m H", "RRC m L", "RRC m", "RRC m A",  // 08
    "RL m B", "RL m C", "RL m D", "RL m E", "RL m H", "RL m L", "RL m", "RL m A",  // 10
    "RR m B", "RR m C", "RR m D", "RR m E", "RR m H", "RR m L", "RR m", "RR m A",  // 18
    "SLA m B", "SLA m C", "SLA m D", "SLA m E", "SLA m H", "SLA m L", "SLA m", "SLA m A",  // 20
    "SRA m B", "SRA m C", "SRA m D", "SRA m E", "SRA m H", "SRA m L", "SRA m", "SRA m A",  // 28
    "SLL m B", "SLL m C", "SLL m D", "SLL m E", "SLL m H", "SLL m L", "SLL m", "SLL m A",  // 30
    "SRL m B", "SRL m C", "SRL m D", "SRL m E", "SRL m H", "SRL m L", "SRL m", "SRL m A",  // 38
    "BIT 0,m", "BIT 0,m", "BIT 0,m", "BIT 0,m", "BIT 0,m", "BIT 0,m", "BIT 0,m", "BIT 0,m",  // 40
    "BIT 1,m", "BIT 1,m", "BIT 1,m", "BIT 1,m", "BIT 1,m", "BIT 1,m", "BIT 1,m", "BIT 1,m",  // 48
    "BIT 2,m", "BIT 2,m", "BIT 2,m", "BIT 2,m", "BIT 2,m", "BIT 2,m", "BIT 2,m", "BIT 2,m",  // 50
    "BIT 3,m", "BIT 3,m", "BIT 3,m", "BIT 3,m", "BIT 3,m", "BIT 3,m", "BIT 3,m", "BIT 3,m",  // 58
    "BIT 4,m", "BIT 4,m", "BIT 4,m", "BIT 4,m", "BIT 4,m", "BIT 4,m", "BIT 4,m", "BIT 4,m",  // 60
    "BIT 5,m", "BIT 5,m", "BIT 5,m", "BIT 5,m", "BIT 5,m", "BIT 5,m", "BIT 5,m", "BIT 5,m",  // 68
    "BIT 6,m", "BIT 6,m", "BIT 6,m", "BIT 6,m", "BIT 6,m", "BIT 6,m", "BIT 6,m", "BIT 6,m",  // 70
    "BIT 7,m", "BIT 7,m", "BIT 7,m", "BIT 7,m", "BIT 7,m", "BIT 7,m", "BIT 7,m", "BIT 7,m",  // 78
    "RES 0,m B", "RES 0,m C", "RES 0,m D", "RES 0,m E",  // 80
    "RES 0,m H", "RES 0,m L", "RES 0,m", "RES 0,m A",
    "RES 1,m B", "RES 1,m C", "RES 1,m D", "RES 1,m E",  // 88
    "RES 1,m H", "RES 1,m L", "RES 1,m", "RES 1,m A",
    "RES 2,m B", "RES 2,m C", "RES 2,m D", "RES 2,m E",  // 90
    "RES 2,m H", "RES 2,m L", "RES 2,m", "RES 2,m A",
    "RES 3,m B", "RES 3,m C", "RES 3,m D", "RES 3,m E",  // 98
    "RES 3,m H", "RES 3,m L", "RES 3,m", "RES 3,m A",
    "RES 4,m B", "RES 4,m C", "RES 4,m D", "RES 4,m E",  // A0
    "RES 4,m H", "RES 4,m L", "RES 4,m", "RES 4,m A",
    "RES 5,m B", "RES 5,m C", "RES 5,m D", "RES 5,m E",  // A8
    "RES 5,m H", "RES 5,m L", "RES 5,m", "RES 5,m A",
    "RES 6,m B", "RES 6,m C", "RES 6,m D", "RES 6,m E",  // B0
    "RES 6,m H", "RES 6,m L", "RES 6,m", "RES 6,m A",
    "RES 7,m B", "RES 7,m C", "RES 7,m D", "RES 7,m E",  // B8
    "RES 7,m H", "RES 7,m L", "RES 7,m", "RES 7,m A",
    "SET 0,m B", "SET 0,m C", "SET 0,m D", "SET 0,m E",  // C0
    "SET 0,m H", "SET 0,m L", "SET 0,m", "SET 0,m A",
    "SET 1,m B", "SET 1,m C", "SET 1,m D", "SET 1,m E",  // C8
    "SET 1,m H", "SET 1,m L", "SET 1,m", "SET 1,m A",
    "SET 2,m B", "SET 2,m C", "SET 2,m D", "SET 2,m E",  // D0
    "SET 2,m H", "SET 2,m L", "SET 2,m", "SET 2,m A",
    "SET 3,m B", "SET 3,m C", "SET 3,m D", "SET 3,m E",  // D8
    "SET 3,m H", "SET 3,m L", "SET 3,m", "SET 3,m A",
    "SET 4,m B", "SET 4,m C", "SET 4,m D", "SET 4,m E",  // E0
    "SET 4,m H", "SET 4,m L", "SET 4,m", "SET 4,m A",
    "SET 5,m B", "SET 5,m C", "SET 5,m D", "SET 5,m E",  // E8
    "SET 5,m H", "SET 5,m L", "SET 5,m", "SET 5,m A",
    "SET 6,m B", "SET 6,m C", "SET 6,m D", "SET 6,m E",  // F0
    "SET 6,m H", "SET 6,m L", "SET 6,m", "SET 6,m A",
    "SET 7,m B", "SET 7,m C", "SET 7,m D", "SET 7,m E",  // F8
    "SET 7,m H", "SET 7,m L", "SET 7,m", "SET 7,m A",
};

// Sweeps every byte that can follow CB. Each one must decode to its entry in CBTexts as a two-byte
// item, so the table's row order (the operation in steps of 8, the register by the low three bits)
// is what gets checked. HexBytes names the bytes of any case that fails.
TEST_F(CbEdPageTest, EveryCBOpcode) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    const auto op = static_cast<uint8_t>(opcode);
    EXPECT_EQ(Decode({0xCB, op}), (DecodedItem{CBTexts[op], 2})) << HexBytes({0xCB, op});
  }
}

// Each case is laid out as prefix, CB, displacement, opcode, and each must decode as a four-byte
// item. The three forms cover a positive displacement, written in hex with a plus sign as "+$05".
// They also cover two negative ones, written as signed decimal: FE as -2, and 80 as -128, the
// lowest a displacement byte can give.
TEST_F(CbEdPageTest, EveryIndexedCBOpcode) {
  struct Form {
    uint8_t prefix;
    uint8_t displacement;
    const char* operand;
  };
  // Every opcode runs under every form, so a wrong operand text or a wrong length shows up on the
  // whole page at once, not only on BIT, RES or SET.
  for (const Form form : {Form{0xDD, 0x05, "(IX+$05)"}, Form{0xFD, 0xFE, "(IY-2)"},
                          Form{0xDD, 0x80, "(IX-128)"}}) {
    for (int opcode = 0; opcode < 256; ++opcode) {
      const auto op = static_cast<uint8_t>(opcode);
      // Each IndexedCBTexts entry holds one lower-case 'm' and no mnemonic holds one, so find
      // lands on the placeholder. For opcode 00 with the first form, "RLC m B" becomes "RLC
      // (IX+$05) B".
      std::string text = IndexedCBTexts[op];
      text.replace(text.find('m'), 1, form.operand);
      // The displacement sits before the opcode, as it does in memory, so the decoder must read
      // the opcode from the fourth byte.
      const std::vector<uint8_t> bytes = {form.prefix, 0xCB, form.displacement, op};
      EXPECT_EQ(Decode(bytes), (DecodedItem{text, 4})) << HexBytes(bytes);
    }
  }
}

// In each case the expected length is the number of bytes given. The last case, FD DD CB 01 16,
// checks that of two index prefixes the later one (DD, so IX) picks the register. The earlier FD
// still counts, making the item five bytes long. Opcodes 40 and 46 both give "BIT 0,(IY-2)",
// because BIT names no register to copy into. A displacement of 00 is still written "+$00".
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

// The bytes come out in the order they are stored, DD CB 05 06. The opcode 06, which picks RLC,
// comes last, after the displacement 05 that the text shows inside the operand. Each byte is
// followed by a space, including the last.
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

// Maps the byte after ED to its expected item. Opcodes $40 to $7F index EdGroup1 by op - $40.
// Their length is 4 when the low three bits are 3, the direct loads that take the 34 12 behind
// them, and 2 otherwise. For example, 43 gives index 3, "LD ($1234),BC", 4 bytes, while 4D gives
// index 13, "RETI", 2 bytes. Opcodes $A0 to $BF index EdBlock. Every other ED opcode is a two-byte
// NOP.
DecodedItem ExpectedED(int op) {
  if (op >= 0x40 && op <= 0x7F) return {EdGroup1[op - 0x40], (op & 7) == 3 ? 4 : 2};
  if (op >= 0xA0 && op <= 0xBF) return {EdBlock[op - 0xA0], 2};
  return {"NOP", 2};
}

// An index prefix does not reach the ED page: its texts stay with HL, H and L.
TEST_F(CbEdPageTest, EveryEDOpcodeAlsoBehindAPrefix) {
  // Each ED opcode is tried bare, behind DD and behind FD. The 34 12 after it is always there, so
  // the direct loads have their operand and the other forms must stop before it.
  for (const std::vector<uint8_t>& prefixes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{0xDD}, std::vector<uint8_t>{0xFD}}) {
    for (int opcode = 0; opcode < 256; ++opcode) {
      std::vector<uint8_t> bytes = prefixes;
      bytes.insert(bytes.end(), {0xED, static_cast<uint8_t>(opcode), 0x34, 0x12});
      DecodedItem expected = ExpectedED(opcode);
      // A prefix adds one byte to the length but leaves the text alone. For example, DD ED 43 34
      // 12 is still "LD ($1234),BC", now 5 bytes long, and not a form with IX.
      expected.length += static_cast<int>(prefixes.size());
      EXPECT_EQ(Decode(bytes), expected) << HexBytes(bytes);
    }
  }
}

TEST_F(CbEdPageTest, EDItemsEndWhereTheyShould) {
  format = FormatBytesAsComments;
  // These are eleven bytes, so 0x800B is the address just past the last one. That lets
  // DisassembleRange walk them all without reading past the end.
  Place(0x8000, {0xED, 0x00, 0x34, 0xFD, 0xED, 0x43, 0x34, 0x12, 0xDD, 0xED, 0x6A});
  DisassembleRange(0x8000, 0x800B);
  // Each item starts where the one before it ends. ED 00 is a two-byte NOP, so the 34 behind it
  // stands alone as INC (HL) at 8002. FD ED 43 34 12 is one five-byte item at 8003, with the FD
  // taken into it. DD ED 6A spans 8008 to 800A, ending exactly at the end of the range.
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{
                                "8000 NOP ; ED 00 ",
                                "8002 INC (HL) ; 34 ",
                                "8003 LD ($1234),BC ; FD ED 43 34 12 ",
                                "8008 ADC HL,HL ; DD ED 6A ",
                            }));
}

}  // namespace
