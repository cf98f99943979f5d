/*
 * Holds the spelling of each mnemonic, register and condition, and builds an Operation from a
 * mnemonic and its operands. Each lookup indexes a constant array by the enum's underlying value,
 * so each array must follow its enum's declaration order. MakeOperation takes the flow kind from
 * the mnemonic's row.
 */
#include "engine/operation.h"

#include <iterator>

namespace {

// The default of Continues covers every mnemonic that leaves the program counter to run on.
struct MnemonicFacts {
  std::string_view text;
  FlowKind flow = FlowKind::Continues;
};

// Indexed by Mnemonic.
constexpr MnemonicFacts Mnemonics[] = {
    {""}, {"ADC"}, {"ADD"}, {"AND"}, {"BIT"}, {"CALL", FlowKind::Call}, {"CCF"}, {"CP"}, {"CPD"},
    {"CPDR"}, {"CPI"}, {"CPIR"}, {"CPL"}, {"DAA"}, {"DEC"}, {"DI"}, {"DJNZ", FlowKind::Jump},
    {"EI"}, {"EX"}, {"EXX"}, {"HALT", FlowKind::Halt}, {"IM"}, {"IN"}, {"INC"}, {"IND"}, {"INDR"},
    {"INI"}, {"INIR"}, {"JP", FlowKind::Jump}, {"JR", FlowKind::Jump}, {"LD"}, {"LDD"}, {"LDDR"},
    {"LDI"}, {"LDIR"}, {"NEG"}, {"NOP"}, {"OR"}, {"OUT"}, {"OUTD"}, {"OUTDR"}, {"OUTI"},
    {"OUTIR"}, {"POP"}, {"PUSH"}, {"RES"}, {"RET", FlowKind::Return}, {"RETI", FlowKind::Return},
    {"RETN", FlowKind::Return}, {"RL"}, {"RLA"}, {"RLC"}, {"RLCA"}, {"RLD"}, {"RR"}, {"RRA"},
    {"RRC"}, {"RRCA"}, {"RRD"}, {"RST", FlowKind::Restart}, {"SBC"}, {"SCF"}, {"SET"}, {"SLA"},
    {"SLL"}, {"SRA"}, {"SRL"}, {"SUB"}, {"XOR"},
};
// One row per Mnemonic up to XOR: a row added or dropped without the enum stops the build.
static_assert(std::size(Mnemonics) == static_cast<std::size_t>(Mnemonic::XOR) + 1);

// Indexed by Register; None has no text.
constexpr std::string_view RegisterTexts[] = {
    "",    "A",   "B",   "C",   "D",   "E",  "H",  "L",  "I",  "R",  "IXH",
    "IXL", "IYH", "IYL", "AF",  "AF'", "BC", "DE", "HL", "SP", "IX", "IY",
};

constexpr std::string_view ConditionTexts[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};

}  // namespace

// DJNZ's count decides whether it jumps, as a condition does.
Operation MakeOperation(Mnemonic mnemonic, const std::array<OperandInfo, 3>& operands) {
  const OperandKind first = operands[0].kind;
  const FlowKind flow = Mnemonics[static_cast<std::size_t>(mnemonic)].flow;
  // JP NZ,nn has a Condition first and so is conditional; JP (HL) has an Indirect first and so is
  // indirect.
  return {mnemonic, operands, flow, first == OperandKind::Condition || mnemonic == Mnemonic::DJNZ,
          flow == FlowKind::Jump && first == OperandKind::Indirect};
}

std::string_view MnemonicText(Mnemonic mnemonic) {
  return Mnemonics[static_cast<std::size_t>(mnemonic)].text;
}

std::string_view RegisterText(Register name) {
  return RegisterTexts[static_cast<std::size_t>(name)];
}

std::string_view ConditionText(Condition condition) {
  return ConditionTexts[static_cast<std::size_t>(condition)];
}
