/*
 * Supplies the text parts that opcode descriptions are built from. Each TextPart pairs the text it
 * adds to a template with the OperandInfo it records, or with no operand at all. Describe joins
 * the mnemonic and the parts into the template text and collects the operands into the Operation.
 * The register tables map the 3-bit register field to names for each prefix, and the indexed
 * entries carry DisplacementSlot's character where the displacement text goes.
 */
#include "engine/name_tables.h"

#include <array>

#include "engine/hex_text.h"

namespace {

constexpr OperandInfo Info(OperandKind kind, Register name) {
  return {kind, static_cast<uint8_t>(name)};
}

constexpr TextPart Named(Register name, std::string_view text) {
  return {text, Info(OperandKind::Register, name)};
}

using RegisterTable = std::array<TextPart, 8>;

// Indexed by the 3-bit register field: 0 to 5 are B, C, D, E, H and L, 6 is memory through HL, and
// 7 is A.
constexpr RegisterTable PlainRegisters = {
    Named(Register::B, "B"), Named(Register::C, "C"), Named(Register::D, "D"),
    Named(Register::E, "E"), Named(Register::H, "H"), Named(Register::L, "L"),
    TextPart("(HL)", Info(OperandKind::Indirect, Register::HL)), Named(Register::A, "A"),
};
// With the IX prefix, H and L become the halves of IX and entry 6 becomes indexed memory; the IY
// table below follows the same pattern.
constexpr RegisterTable IXRegisters = {
    Named(Register::B, "B"), Named(Register::C, "C"), Named(Register::D, "D"),
    Named(Register::E, "E"), Named(Register::IXH, "IXH"), Named(Register::IXL, "IXL"),
    TextPart("(IX\x01)", Info(OperandKind::Indexed, Register::IX)), Named(Register::A, "A"),
};
constexpr RegisterTable IYRegisters = {
    Named(Register::B, "B"), Named(Register::C, "C"), Named(Register::D, "D"),
    Named(Register::E, "E"), Named(Register::IYH, "IYH"), Named(Register::IYL, "IYL"),
    TextPart("(IY\x01)", Info(OperandKind::Indexed, Register::IY)), Named(Register::A, "A"),
};
// Ties the slot character in these texts to DisplacementSlot, so a change to either one fails the
// build.
static_assert(IXRegisters[6].text[3] == DisplacementSlot[0] &&
              IYRegisters[6].text[3] == DisplacementSlot[0]);

constexpr std::array<Mnemonic, 8> AluMnemonics = {
    Mnemonic::ADD, Mnemonic::ADC, Mnemonic::SUB, Mnemonic::SBC,
    Mnemonic::AND, Mnemonic::XOR, Mnemonic::OR,  Mnemonic::CP,
};
constexpr std::array<Mnemonic, 8> AccumulatorOps = {
    Mnemonic::RLCA, Mnemonic::RRCA, Mnemonic::RLA, Mnemonic::RRA,
    Mnemonic::DAA,  Mnemonic::CPL,  Mnemonic::SCF, Mnemonic::CCF,
};
constexpr std::array<Mnemonic, 8> Rotations = {
    Mnemonic::RLC, Mnemonic::RRC, Mnemonic::RL,  Mnemonic::RR,
    Mnemonic::SLA, Mnemonic::SRA, Mnemonic::SLL, Mnemonic::SRL,
};

// Any other pair, HL included, reads "(HL)".
std::string_view MemoryText(Register pair) {
  switch (pair) {
    case Register::BC: return "(BC)";
    case Register::DE: return "(DE)";
    case Register::SP: return "(SP)";
    case Register::IX: return "(IX)";
    case Register::IY: return "(IY)";
    default: return "(HL)";
  }
}

}  // namespace

OpcodeDescription Describe(Mnemonic mnemonic, std::initializer_list<TextPart> parts) {
  std::string text(MnemonicText(mnemonic));
  // At most three operands are allowed; a fourth makes at() throw std::out_of_range.
  std::array<OperandInfo, 3> operands{};
  std::size_t count = 0;
  for (const TextPart& part : parts) {
    text += part.text;
    // Parts without an operand, such as separators, add text only; operands are kept in the order
    // they appear in the text.
    if (part.operand.kind != OperandKind::None) operands.at(count++) = part.operand;
  }
  return {text, MakeOperation(mnemonic, operands)};
}

TextPart NamedRegister(Register name) { return Named(name, RegisterText(name)); }
TextPart MemoryAt(Register pair) { return {MemoryText(pair), Info(OperandKind::Indirect, pair)}; }

TextPart NumberOperand(std::string_view text, uint8_t value) {
  return {text, {OperandKind::Number, value}};
}

TextPart DigitOperand(int value) {
  constexpr std::string_view Digits = "01234567";
  // For 0 to 7 the part's text is that single digit, and the value is stored as the operand.
  return NumberOperand(Digits.substr(value, 1), static_cast<uint8_t>(value));
}

TextPart RegisterCopy(int index) {
  // Keeps the plain register's text and value but tags the operand as RegisterCopy.
  const TextPart named = PlainRegisters[index];
  return {named.text, {OperandKind::RegisterCopy, named.operand.value}};
}

TextPart RegisterName(int index, IndexPrefix mode) {
  switch (mode) {
    case IndexIX: return IXRegisters[index];
    case IndexIY: return IYRegisters[index];
    default: return PlainRegisters[index];
  }
}

TextPart PlainRegisterName(int index) { return PlainRegisters[index]; }

Register HLPair(IndexPrefix mode) {
  switch (mode) {
    case IndexIX: return Register::IX;
    case IndexIY: return Register::IY;
    default: return Register::HL;
  }
}

TextPart HLPairName(IndexPrefix mode) { return NamedRegister(HLPair(mode)); }

TextPart RegisterPairName(int p, IndexPrefix mode) {
  constexpr std::array<Register, 4> pairs = {Register::BC, Register::DE, Register::None,
                                             Register::SP};
  // Index 2 is the HL slot, which follows the prefix; the None placeholder in the array is never
  // read.
  return p == 2 ? HLPairName(mode) : NamedRegister(pairs[p]);
}

TextPart StackPairName(int p, IndexPrefix mode) {
  constexpr std::array<Register, 4> pairs = {Register::BC, Register::DE, Register::None,
                                             Register::AF};
  // Like RegisterPairName, except that slot 3 is AF instead of SP.
  return p == 2 ? HLPairName(mode) : NamedRegister(pairs[p]);
}

TextPart ConditionName(int index) {
  // The same index picks the condition's text and is stored as the operand value.
  return {ConditionText(static_cast<Condition>(index)),
          {OperandKind::Condition, static_cast<uint8_t>(index)}};
}

Mnemonic AluMnemonic(int index) { return AluMnemonics[index]; }
Mnemonic AccumulatorOpMnemonic(int index) { return AccumulatorOps[index]; }
Mnemonic RotationMnemonic(int index) { return Rotations[index]; }

std::string DisplacementText(uint8_t displacement) {
  // A non-negative value is shown in hex with a plus sign, 5 as "+$05"; a negative value is shown
  // in signed decimal, such as "-5".
  const int value = SignExtend(displacement);
  if (value >= 0) return "+" + std::string(HexByte(value));
  return std::to_string(value);
}
