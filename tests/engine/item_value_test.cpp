// Items as values: what decoding tells an analysis about each item (length, kind, operation,
// operands and flow) without laying out any line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/decoder.h"
#include "tests/common/memory_images.h"

namespace {

struct FlowCase {
  std::vector<uint8_t> bytes;  // at $8000
  uint32_t length;
  std::string_view mnemonic;
  FlowKind flow;
  bool conditional;
  bool fallsThrough;
  std::optional<uint16_t> target;
};

// Each row places its bytes at $8000, decodes them once, and checks length, mnemonic, flow,
// condition, fall-through and target. Relative targets count from the end of the instruction: $18
// $FE gives $8002-2 = $8000, and DJNZ with $80 gives $8002-128 = $7F82. RST takes its target from
// bits 3 to 5 of the opcode, so $CF gives $0008 and $FF gives $0038. A conditional jump, call or
// return falls through, as does an unconditional call, while JP, JR, RET and jumps through a
// register do not. Jumps through a register have no target.
TEST(ItemValue, FlowAndTargetOfEachKindOfInstruction) {
  const std::vector<FlowCase> cases = {
      {{0xC3, 0x34, 0x12}, 3, "JP", FlowKind::Jump, false, false, 0x1234},
      {{0xCA, 0x34, 0x12}, 3, "JP", FlowKind::Jump, true, true, 0x1234},
      {{0x18, 0xFE}, 2, "JR", FlowKind::Jump, false, false, 0x8000},
      {{0x38, 0x05}, 2, "JR", FlowKind::Jump, true, true, 0x8007},
      {{0x10, 0x80}, 2, "DJNZ", FlowKind::Jump, true, true, 0x7F82},
      {{0xCD, 0x00, 0x90}, 3, "CALL", FlowKind::Call, false, true, 0x9000},
      {{0xDC, 0x00, 0x90}, 3, "CALL", FlowKind::Call, true, true, 0x9000},
      {{0xCF}, 1, "RST", FlowKind::Restart, false, true, 0x0008},
      {{0xFF}, 1, "RST", FlowKind::Restart, false, true, 0x0038},
      {{0xC9}, 1, "RET", FlowKind::Return, false, false, std::nullopt},
      {{0xC0}, 1, "RET", FlowKind::Return, true, true, std::nullopt},
      {{0xED, 0x4D}, 2, "RETI", FlowKind::Return, false, false, std::nullopt},
      {{0xED, 0x45}, 2, "RETN", FlowKind::Return, false, false, std::nullopt},
      {{0xE9}, 1, "JP", FlowKind::Jump, false, false, std::nullopt},
      {{0xDD, 0xE9}, 2, "JP", FlowKind::Jump, false, false, std::nullopt},
      {{0xFD, 0xE9}, 2, "JP", FlowKind::Jump, false, false, std::nullopt},
      {{0x76}, 1, "HALT", FlowKind::Halt, false, true, std::nullopt},
      {{0x00}, 1, "NOP", FlowKind::Continues, false, true, std::nullopt},
      // A prefix in front of a jump counts in its length and in where a relative jump lands.
      {{0xDD, 0x18, 0x00}, 3, "JR", FlowKind::Jump, false, false, 0x8003},
      {{0xFD, 0xDD, 0xC3, 0x00, 0x40}, 5, "JP", FlowKind::Jump, false, false, 0x4000},
      {{0xDD, 0xED, 0x4D}, 3, "RETI", FlowKind::Return, false, false, std::nullopt},
  };
  // Each case gets a fresh image, so bytes from an earlier, longer case cannot trail into the next
  // decode.
  for (const FlowCase& test : cases) {
    const MemoryImage image = ImageWith(0x8000, test.bytes);
    const Item item = DecodeItem(image, 0x8000);
    SCOPED_TRACE(std::string(test.mnemonic) + " of " + std::to_string(test.bytes.size()) + " bytes");
    ASSERT_EQ(item.kind, ItemKind::Instruction);
    EXPECT_EQ(item.address, 0x8000);
    EXPECT_EQ(item.length, test.length);
    EXPECT_EQ(MnemonicText(item.operation()->mnemonic), test.mnemonic);
    EXPECT_EQ(item.flow(), test.flow);
    EXPECT_EQ(item.operation()->conditional, test.conditional);
    EXPECT_EQ(item.FallsThrough(), test.fallsThrough);
    EXPECT_EQ(item.Target(), test.target);
  }
}

// $FFF8+2+$10 is $1000A; the target keeps only the low 16 bits, giving $000A.
TEST(ItemValue, RelativeTargetWrapsAroundMemory) {
  const MemoryImage image = ImageWith(0xFFF8, {0x18, 0x10});
  EXPECT_EQ(DecodeItem(image, 0xFFF8).Target(), 0x000A);
}

// The expected operands list only the used slots. The operand field holds an immediate, an address
// or a resolved relative target. The displacement is kept as its raw unsigned byte.
struct OperandCase {
  std::vector<uint8_t> bytes;
  std::vector<OperandInfo> operands;
  uint16_t operand;
  uint8_t displacement;
};

// The register, condition or number goes into the one-byte value field, so a Register or Condition
// is cast to uint8_t.
OperandInfo Reg(Register name) { return {OperandKind::Register, static_cast<uint8_t>(name)}; }
OperandInfo Of(OperandKind kind, Register name) { return {kind, static_cast<uint8_t>(name)}; }
OperandInfo Of(OperandKind kind, uint8_t value = 0) { return {kind, value}; }

TEST(ItemValue, OperandsAsData) {
  using K = OperandKind;
  // $FD as a displacement reads as IX-3 but is expected as 0xFD, unsigned. JR C with offset 0 at
  // $8000 stores its target $8002 in operand. In the DD/FD CB forms the displacement is the third
  // byte, before the final opcode, so FD CB 02 D8 expects displacement 2.
  const std::vector<OperandCase> cases = {
      {{0x01, 0x34, 0x12}, {Reg(Register::BC), Of(K::Immediate16)}, 0x1234, 0},
      {{0x22, 0x34, 0x12}, {Of(K::Address), Reg(Register::HL)}, 0x1234, 0},
      {{0x3A, 0x34, 0x12}, {Reg(Register::A), Of(K::Address)}, 0x1234, 0},
      {{0xDD, 0x36, 0xFD, 0x12}, {Of(K::Indexed, Register::IX), Of(K::Immediate8)}, 0x12, 0xFD},
      {{0xFD, 0x7E, 0x05}, {Reg(Register::A), Of(K::Indexed, Register::IY)}, 0, 0x05},
      {{0xDD, 0x65}, {Reg(Register::IXH), Reg(Register::IXL)}, 0, 0},
      {{0x08}, {Reg(Register::AF), Reg(Register::AFAlternate)}, 0, 0},
      {{0xE3}, {Of(K::Indirect, Register::SP), Reg(Register::HL)}, 0, 0},
      {{0xD3, 0xFE}, {Of(K::Port), Reg(Register::A)}, 0xFE, 0},
      {{0xED, 0x78}, {Reg(Register::A), Of(K::PortC)}, 0, 0},
      {{0xED, 0x71}, {Of(K::PortC), Of(K::Number, 0)}, 0, 0},
      {{0xED, 0x5E}, {Of(K::Number, 2)}, 0, 0},
      {{0xC2, 0x00, 0x80}, {Of(K::Condition, uint8_t(Condition::NZ)), Of(K::Immediate16)}, 0x8000, 0},
      {{0x38, 0x00}, {Of(K::Condition, uint8_t(Condition::C)), Of(K::RelativeTarget)}, 0x8002, 0},
      {{0xCB, 0x7E}, {Of(K::Number, 7), Of(K::Indirect, Register::HL)}, 0, 0},
      {{0xFD, 0xCB, 0x02, 0xD8},
       {Of(K::Number, 3), Of(K::Indexed, Register::IY), Of(K::RegisterCopy, Register::B)}, 0, 0x02},
      {{0xDD, 0xCB, 0x7F, 0x07}, {Of(K::Indexed, Register::IX), Of(K::RegisterCopy, Register::A)}, 0, 0x7F},
  };
  // Slots of kind None are dropped before comparing, so a case need not spell out the empty slots
  // after the last operand.
  for (const OperandCase& test : cases) {
    const MemoryImage image = ImageWith(0x8000, test.bytes);
    const Item item = DecodeItem(image, 0x8000);
    SCOPED_TRACE(testing::Message() << "first byte " << int(test.bytes[0]) << ", length "
                                    << test.bytes.size());
    EXPECT_EQ(item.length, test.bytes.size());
    std::vector<OperandInfo> operands;
    for (const OperandInfo& operand : item.operation()->operands) {
      if (operand.kind != OperandKind::None) operands.push_back(operand);
    }
    EXPECT_TRUE(operands == test.operands);
    EXPECT_EQ(item.operand, test.operand);
    EXPECT_EQ(item.displacement, test.displacement);
  }
}

// Marks make data items, also behind a prefix; redundant prefixes are counted.
TEST(ItemValue, DataItemsAndPrefixes) {
  // Marks sit on $8000, $8001 and $8004, but not on the prefixes at $8003, $8005 and $8006. The
  // word at $8001 is little-endian, reading $34 then $12 as $1234, and it covers $8002 without a
  // mark there.
  MemoryImage image = ImageWith(0x8000, {0x41, 0x34, 0x12, 0xDD, 0x7F, 0xDD, 0xFD, 0x21, 0x00, 0x00});
  image.marks[0x8000] = MarkByte;
  image.marks[0x8001] = MarkWord;
  image.marks[0x8004] = MarkByte;

  const Item byte = DecodeItem(image, 0x8000);
  EXPECT_EQ(byte.kind, ItemKind::ByteData);
  EXPECT_EQ(byte.operand, 0x41);
  EXPECT_EQ(byte.length, 1u);
  EXPECT_EQ(byte.operation(), nullptr);
  EXPECT_TRUE(byte.FallsThrough());

  const Item word = DecodeItem(image, 0x8001);
  EXPECT_EQ(word.kind, ItemKind::WordData);
  EXPECT_EQ(word.operand, 0x1234);
  EXPECT_EQ(word.length, 2u);

  // Decoding at $8003 consumes the DD prefix and then finds the byte mark at $8004. The prefix
  // therefore becomes part of a two-byte data item whose operand is the marked byte.
  const Item prefixedData = DecodeItem(image, 0x8003);
  EXPECT_EQ(prefixedData.kind, ItemKind::ByteData);
  EXPECT_EQ(prefixedData.prefixes, 1u);
  EXPECT_EQ(prefixedData.length, 2u);
  EXPECT_EQ(prefixedData.operand, 0x7F);

  // DD FD 21 00 00 is two prefixes and then LD rr,nn, five bytes in all. Because FD came last, the
  // register operand is IY.
  const Item chained = DecodeItem(image, 0x8005);
  EXPECT_EQ(chained.prefixes, 2u);
  EXPECT_EQ(chained.length, 5u);
  EXPECT_EQ(chained.indexMode, IndexIY);  // the last prefix wins
  EXPECT_EQ(chained.operation()->operands[0].value, static_cast<uint8_t>(Register::IY));
}

// Prefixes are consumed around the whole 64K address space and counted once each. The decode stops
// after one full wrap, with the prefix itself giving a NOP, instead of looping forever.
TEST(ItemValue, MemoryFullOfPrefixesIsOneItem) {
  MemoryImage image;
  image.bytes.fill(0xFD);
  const Item item = DecodeItem(image, 0x1234);
  EXPECT_EQ(item.length, 65536u);
  EXPECT_EQ(item.prefixes, 65536u);
  EXPECT_EQ(item.operation()->mnemonic, Mnemonic::NOP);
}

// Decoding reads the image and changes nothing in it.
TEST(ItemValue, DecodingChangesNothing) {
  // The image holds an indexed CB instruction and an ED block instruction, plus a mark far from
  // the code.
  MemoryImage image = ImageWith(0x8000, {0xDD, 0xCB, 0x05, 0x06, 0xED, 0xB0});
  image.marks[0x9000] = MarkWord;
  const MemoryImage before = image;
  // Stepping by 97 over the 64K addresses decodes about 676 starts, many of them in the middle of
  // instructions or in zero bytes. The image must be left unchanged in every case.
  for (uint32_t address = 0; address < 0x10000; address += 97) {
    DecodeItem(image, static_cast<uint16_t>(address));
  }
  EXPECT_EQ(image.bytes, before.bytes);
  EXPECT_EQ(image.marks, before.marks);
}

}  // namespace
