// The unprefixed opcode page: every opcode swept, and the worked examples of the Z80 forms
// whose texts are easy to get wrong (blanks, relative targets, the index forms).
#include <array>

#include "tests/engine/engine_fixture.h"

namespace {

using MainPageTest = EngineTest;

// Every opcode at $8000, followed by the bytes 34 12: n reads $34, nn reads $1234, and a
// relative jump lands on $8002 + $34 = $8036. CB 34 and ED 34 are SLL H and an ED NOP; DD 34 12
// and FD 34 12 are INC (IX+$12) and INC (IY+$12).
const std::array<DecodedItem, 256> MainPage = {{
    {"NOP", 1}, {"LD BC,$1234", 3}, {"LD (BC),A", 1}, {"INC BC", 1},
    {"INC B", 1}, {"DEC B", 1}, {"LD B,$34", 2}, {"RLCA", 1},
    {"EX AF,AF'", 1}, {"ADD HL,BC", 1}, {"LD A,(BC)", 1}, {"DEC BC", 1},
    {"INC C", 1}, {"DEC C", 1}, {"LD C,$34", 2}, {"RRCA", 1},
    {"DJNZ $8036", 2}, {"LD DE,$1234", 3}, {"LD (DE),A", 1}, {"INC DE", 1},
    {"INC D", 1}, {"DEC D", 1}, {"LD D,$34", 2}, {"RLA", 1},
    {"JR $8036", 2}, {"ADD HL,DE", 1}, {"LD A,(DE)", 1}, {"DEC DE", 1},
    {"INC E", 1}, {"DEC E", 1}, {"LD E,$34", 2}, {"RRA", 1},
    {"JR NZ,$8036", 2}, {"LD HL,$1234", 3}, {"LD  ($1234),HL", 3}, {"INC HL", 1},
    {"INC H", 1}, {"DEC H", 1}, {"LD H,$34", 2}, {"DAA", 1},
    {"JR Z,$8036", 2}, {"ADD HL,HL", 1}, {"LD HL,($1234)", 3}, {"DEC HL", 1},
    {"INC L", 1}, {"DEC L", 1}, {"LD L,$34", 2}, {"CPL", 1},
    {"JR NC,$8036", 2}, {"LD SP,$1234", 3}, {"LD  ($1234),A", 3}, {"INC SP", 1},
    {"INC (HL)", 1}, {"DEC (HL)", 1}, {"LD (HL),$34", 2}, {"SCF", 1},
    {"JR C,$8036", 2}, {"ADD HL,SP", 1}, {"LD  A,($1234)", 3}, {"DEC SP", 1},
    {"INC A", 1}, {"DEC A", 1}, {"LD A,$34", 2}, {"CCF", 1},
    // $40: LD r,r'
    {"LD B,B", 1}, {"LD B,C", 1}, {"LD B,D", 1}, {"LD B,E", 1},
    {"LD B,H", 1}, {"LD B,L", 1}, {"LD B,(HL)", 1}, {"LD B,A", 1},
    {"LD C,B", 1}, {"LD C,C", 1}, {"LD C,D", 1}, {"LD C,E", 1},
    {"LD C,H", 1}, {"LD C,L", 1}, {"LD C,(HL)", 1}, {"LD C,A", 1},
    {"LD D,B", 1}, {"LD D,C", 1}, {"LD D,D", 1}, {"LD D,E", 1},
    {"LD D,H", 1}, {"LD D,L", 1}, {"LD D,(HL)", 1}, {"LD D,A", 1},
    {"LD E,B", 1}, {"LD E,C", 1}, {"LD E,D", 1}, {"LD E,E", 1},
    {"LD E,H", 1}, {"LD E,L", 1}, {"LD E,(HL)", 1}, {"LD E,A", 1},
    {"LD H,B", 1}, {"LD H,C", 1}, {"LD H,D", 1}, {"LD H,E", 1},
    {"LD H,H", 1}, {"LD H,L", 1}, {"LD H,(HL)", 1}, {"LD H,A", 1},
    {"LD L,B", 1}, {"LD L,C", 1}, {"LD L,D", 1}, {"LD L,E", 1},
    {"LD L,H", 1}, {"LD L,L", 1}, {"LD L,(HL)", 1}, {"LD L,A", 1},
    {"LD (HL),B", 1}, {"LD (HL),C", 1}, {"LD (HL),D", 1}, {"LD (HL),E", 1},
    {"LD (HL),H", 1}, {"LD (HL),L", 1}, {"HALT", 1}, {"LD (HL),A", 1},
    {"LD A,B", 1}, {"LD A,C", 1}, {"LD A,D", 1}, {"LD A,E", 1},
    {"LD A,H", 1}, {"LD A,L", 1}, {"LD A,(HL)", 1}, {"LD A,A", 1},
    // $80: arithmetic and logic on a register; SUB, AND, XOR, OR and CP with two blanks
    {"ADD A,B", 1}, {"ADD A,C", 1}, {"ADD A,D", 1}, {"ADD A,E", 1},
    {"ADD A,H", 1}, {"ADD A,L", 1}, {"ADD A,(HL)", 1}, {"ADD A,A", 1},
    {"ADC A,B", 1}, {"ADC A,C", 1}, {"ADC A,D", 1}, {"ADC A,E", 1},
    {"ADC A,H", 1}, {"ADC A,L", 1}, {"ADC A,(HL)", 1}, {"ADC A,A", 1},
    {"SUB  B", 1}, {"SUB  C", 1}, {"SUB  D", 1}, {"SUB  E", 1},
    {"SUB  H", 1}, {"SUB  L", 1}, {"SUB  (HL)", 1}, {"SUB  A", 1},
    {"SBC A,B", 1}, {"SBC A,C", 1}, {"SBC A,D", 1}, {"SBC A,E", 1},
    {"SBC A,H", 1}, {"SBC A,L", 1}, {"SBC A,(HL)", 1}, {"SBC A,A", 1},
    {"AND  B", 1}, {"AND  C", 1}, {"AND  D", 1}, {"AND  E", 1},
    {"AND  H", 1}, {"AND  L", 1}, {"AND  (HL)", 1}, {"AND  A", 1},
    {"XOR  B", 1}, {"XOR  C", 1}, {"XOR  D", 1}, {"XOR  E", 1},
    {"XOR  H", 1}, {"XOR  L", 1}, {"XOR  (HL)", 1}, {"XOR  A", 1},
    {"OR  B", 1}, {"OR  C", 1}, {"OR  D", 1}, {"OR  E", 1},
    {"OR  H", 1}, {"OR  L", 1}, {"OR  (HL)", 1}, {"OR  A", 1},
    {"CP  B", 1}, {"CP  C", 1}, {"CP  D", 1}, {"CP  E", 1},
    {"CP  H", 1}, {"CP  L", 1}, {"CP  (HL)", 1}, {"CP  A", 1},
    // $C0
    {"RET NZ", 1}, {"POP BC", 1}, {"JP NZ,$1234", 3}, {"JP $1234", 3},
    {"CALL NZ,$1234", 3}, {"PUSH BC", 1}, {"ADD A,$34", 2}, {"RST $00", 1},
    {"RET Z", 1}, {"RET", 1}, {"JP Z,$1234", 3}, {"SLL H", 2},
    {"CALL Z,$1234", 3}, {"CALL $1234", 3}, {"ADC A,$34", 2}, {"RST $08", 1},
    {"RET NC", 1}, {"POP DE", 1}, {"JP NC,$1234", 3}, {"OUT ($34),A", 2},
    {"CALL NC,$1234", 3}, {"PUSH DE", 1}, {"SUB $34", 2}, {"RST $10", 1},
    {"RET C", 1}, {"EXX", 1}, {"JP C,$1234", 3}, {"IN A,($34)", 2},
    {"CALL C,$1234", 3}, {"INC (IX+$12)", 3}, {"SBC A,$34", 2}, {"RST $18", 1},
    {"RET PO", 1}, {"POP HL", 1}, {"JP PO,$1234", 3}, {"EX (SP),HL", 1},
    {"CALL PO,$1234", 3}, {"PUSH HL", 1}, {"AND $34", 2}, {"RST $20", 1},
    {"RET PE", 1}, {"JP (HL)", 1}, {"JP PE,$1234", 3}, {"EX DE,HL", 1},
    {"CALL PE,$1234", 3}, {"NOP", 2}, {"XOR $34", 2}, {"RST $28", 1},
    {"RET P", 1}, {"POP AF", 1}, {"JP P,$1234", 3}, {"DI", 1},
    {"CALL P,$1234", 3}, {"PUSH AF", 1}, {"OR $34", 2}, {"RST $30", 1},
    {"RET M", 1}, {"LD SP,HL", 1}, {"JP M,$1234", 3}, {"EI", 1},
    {"CALL M,$1234", 3}, {"INC (IY+$12)", 3}, {"CP $34", 2}, {"RST $38", 1},
}};

// Each opcode is followed by the same two bytes, so one table entry per opcode holds both its text
// and its length; on a mismatch the failing bytes are printed.
TEST_F(MainPageTest, EveryOpcodeHasItsTextAndLength) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    // The third byte is only fetched by opcodes that need it. For example, the DD, FD and
    // three-byte opcodes take length 3, while a one-byte opcode such as NOP ignores both trailing
    // bytes and still reports length 1.
    const std::vector<uint8_t> bytes = {static_cast<uint8_t>(opcode), 0x34, 0x12};
    EXPECT_EQ(Decode(bytes), MainPage[opcode]) << HexBytes(bytes);
  }
}

// One decode at a chosen address, with the text and length it must give. The address matters for
// relative targets and for operands that wrap past $FFFF.
struct Example {
  std::vector<uint8_t> bytes;
  uint16_t address;
  DecodedItem expected;
};

// Worked relative targets, each from the address after the instruction. For JR NZ with $80 at
// $0000, $0002 - 128 gives -126, which wraps to $FF82. For JR with $05 at $FFFE, $10000 wraps to
// $0000, plus 5 gives $0005. For JR C with $7F at $FF80, $FF82 + $7F = $10001 becomes $0001. For
// DD 10 FE at $2000, the DD is counted, so the target is $2003 - 2 = $2001.
TEST_F(MainPageTest, WorkedExamples) {
  const std::vector<Example> examples = {
      {{0x08}, 0x8000, {"EX AF,AF'", 1}},
      {{0x22, 0x34, 0x12}, 0x8000, {"LD  ($1234),HL", 3}},
      {{0x2A, 0x34, 0x12}, 0x8000, {"LD HL,($1234)", 3}},
      {{0x96}, 0x8000, {"SUB  (HL)", 1}},
      {{0xD6, 0x12}, 0x8000, {"SUB $12", 2}},
      {{0xFE, 0x12}, 0x8000, {"CP $12", 2}},
      {{0xDE, 0x12}, 0x8000, {"SBC A,$12", 2}},
      {{0xD3, 0xFE}, 0x8000, {"OUT ($FE),A", 2}},
      {{0xDB, 0xFE}, 0x8000, {"IN A,($FE)", 2}},
      // Relative targets count from the byte behind the instruction and wrap at 16 bits.
      {{0x10, 0x12}, 0x1000, {"DJNZ $1014", 2}},
      {{0x18, 0xFE}, 0x1000, {"JR $1000", 2}},
      {{0x20, 0x80}, 0x0000, {"JR NZ,$FF82", 2}},
      {{0x18, 0x05}, 0xFFFE, {"JR $0005", 2}},
      {{0x38, 0x7F}, 0xFF80, {"JR C,$0001", 2}},
      {{0xDD, 0x10, 0xFE}, 0x2000, {"DJNZ $2001", 3}},
      // An instruction at $FFFF takes its operand from the bottom of memory.
      {{0xC3, 0x34, 0x12}, 0xFFFF, {"JP $1234", 3}},
      {{0x21, 0x34, 0x12}, 0xFFFE, {"LD HL,$1234", 3}},
  };
  // Each example is decoded at its own address rather than the $8000 the full sweep uses.
  for (const Example& example : examples) {
    EXPECT_EQ(Decode(example.bytes, example.address), example.expected)
        << HexBytes(example.bytes) << " at " << HexWord(example.address);
  }
}

// Five bytes at $8000: NOP, then LD BC,$1234 starting at $8001, then a NOP at $8004 that lies
// beyond the range.
TEST_F(MainPageTest, OperandsBeyondTheRangeEndAreStillFetched) {
  Place(0x8000, {0x00, 0x01, 0x34, 0x12, 0x00});
  // LD BC,nn starts inside the range, but its two operand bytes at $8002 and $8003 lie past the
  // range end and must still be read to give $1234.
  DisassembleRange(0x8000, 0x8002);
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{"8000 NOP", "8001 LD BC,$1234"}));
  // pc is left on the byte after the last instruction listed, $8001 + 3 = $8004, not on the range
  // end. The NOP at $8004 is therefore never listed.
  EXPECT_EQ(pc, 0x8004);
}

}  // namespace
