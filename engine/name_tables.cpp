#include "engine/name_tables.h"

#include <array>

#include "engine/hex_text.h"
#include "engine/item_template.h"

namespace {

using NameTable = std::array<std::string_view, 8>;

constexpr NameTable PlainRegisters = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
constexpr NameTable IXRegisters = {"B", "C", "D", "E", "IXH", "IXL", "(IX\x01)", "A"};
constexpr NameTable IYRegisters = {"B", "C", "D", "E", "IYH", "IYL", "(IY\x01)", "A"};
static_assert(IXRegisters[6][3] == DisplacementSlot[0] && IYRegisters[6][3] == DisplacementSlot[0]);
constexpr NameTable Conditions = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
constexpr NameTable AluMnemonics = {"ADD ", "ADC ", "SUB ", "SBC ", "AND ", "XOR ", "OR ", "CP "};
constexpr NameTable AccumulatorOps = {"RLCA", "RRCA", "RLA", "RRA", "DAA", "CPL", "SCF", "CCF"};
constexpr NameTable Rotations = {"RLC", "RRC", "RL", "RR", "SLA", "SRA", "SLL", "SRL"};

}  // namespace

std::string_view RegisterName(int index, IndexPrefix mode) {
  switch (mode) {
    case IndexIX: return IXRegisters[index];
    case IndexIY: return IYRegisters[index];
    default: return PlainRegisters[index];
  }
}

std::string_view PlainRegisterName(int index) { return PlainRegisters[index]; }

std::string_view HLPairName(IndexPrefix mode) {
  switch (mode) {
    case IndexIX: return "IX";
    case IndexIY: return "IY";
    default: return "HL";
  }
}

std::string_view RegisterPairName(int p, IndexPrefix mode) {
  constexpr std::array<std::string_view, 4> pairs = {"BC", "DE", "", "SP"};
  return p == 2 ? HLPairName(mode) : pairs[p];
}

std::string_view StackPairName(int p, IndexPrefix mode) {
  constexpr std::array<std::string_view, 4> pairs = {"BC", "DE", "", "AF"};
  return p == 2 ? HLPairName(mode) : pairs[p];
}

std::string_view ConditionName(int index) { return Conditions[index]; }
std::string_view AluName(int index) { return AluMnemonics[index]; }
std::string_view AccumulatorOpName(int index) { return AccumulatorOps[index]; }
std::string_view RotationName(int index) { return Rotations[index]; }

std::string DisplacementText(uint8_t displacement) {
  const int value = SignExtend(displacement);
  if (value >= 0) return "+" + std::string(HexByte(value));
  return std::to_string(value);
}
