#include "engine/operation.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/item_template.h"

namespace {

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
static_assert(std::size(Mnemonics) == static_cast<std::size_t>(Mnemonic::XOR) + 1);

// Indexed by Register; None has no text.
constexpr std::string_view RegisterTexts[] = {
    "",    "A",   "B",   "C",   "D",   "E",  "H",  "L",  "I",  "R",  "IXH",
    "IXL", "IYH", "IYL", "AF",  "AF'", "BC", "DE", "HL", "SP", "IX", "IY",
};

constexpr std::string_view ConditionTexts[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};

Mnemonic ReadMnemonic(std::string_view text) {
  const auto found = std::ranges::find(Mnemonics, text, &MnemonicFacts::text);
  return found == std::end(Mnemonics) ? Mnemonic::None
                                      : static_cast<Mnemonic>(found - std::begin(Mnemonics));
}

template <std::size_t Size>
int IndexOf(const std::string_view (&table)[Size], std::string_view text) {
  const auto found = std::find(std::begin(table), std::end(table), text);
  return found == std::end(table) ? -1 : static_cast<int>(found - std::begin(table));
}

OperandInfo RegisterOperand(OperandKind kind, std::string_view name) {
  const int index = IndexOf(RegisterTexts, name);
  return {kind, static_cast<uint8_t>(index < 0 ? 0 : index)};
}

// "7", "$38": the constants the opcode tables write.
uint8_t NumberValue(std::string_view text) {
  const int base = text.starts_with('$') ? 16 : 10;
  if (base == 16) text.remove_prefix(1);
  int value = 0;
  for (char digit : text) value = value * base + (digit <= '9' ? digit - '0' : digit - 'A' + 10);
  return static_cast<uint8_t>(value);
}

OperandInfo ClassifyOperand(std::string_view text) {
  if (text == WordSlot) return {OperandKind::Immediate16};
  if (text == ByteSlot) return {OperandKind::Immediate8};
  if (text == RelativeTargetSlot) return {OperandKind::RelativeTarget};
  if (text == JoinText({"(", WordSlot, ")"})) return {OperandKind::Address};
  if (text == JoinText({"(", ByteSlot, ")"})) return {OperandKind::Port};
  if (text == "(C)") return {OperandKind::PortC};
  if (text.starts_with('(') && text.ends_with(JoinText({DisplacementSlot, ")"}))) {
    return RegisterOperand(OperandKind::Indexed, text.substr(1, 2));
  }
  if (text.starts_with('(') && text.ends_with(')')) {
    return RegisterOperand(OperandKind::Indirect, text.substr(1, text.size() - 2));
  }
  if (IndexOf(RegisterTexts, text) > 0) return RegisterOperand(OperandKind::Register, text);
  return {OperandKind::Number, NumberValue(text)};
}

// "RLC (IX+d) B" names the register the result is copied into after a blank.
std::vector<std::string_view> SplitOperands(std::string_view text) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of(", ");
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parts;
}

bool TakesCondition(Mnemonic mnemonic, std::size_t operandCount) {
  if (mnemonic == Mnemonic::RET) return operandCount == 1;
  return (mnemonic == Mnemonic::JP || mnemonic == Mnemonic::JR || mnemonic == Mnemonic::CALL) &&
         operandCount == 2;
}

// DJNZ's count decides whether it jumps, as a condition does.
void DescribeFlow(Operation& operation) {
  const OperandKind first = operation.operands[0].kind;
  operation.flow = Mnemonics[static_cast<std::size_t>(operation.mnemonic)].flow;
  operation.conditional = first == OperandKind::Condition || operation.mnemonic == Mnemonic::DJNZ;
  operation.indirect = operation.flow == FlowKind::Jump && first == OperandKind::Indirect;
}

}  // namespace

Operation DescribeOperation(std::string_view textWithSlots) {
  // ED 70 and ED 71 carry a comment of question marks behind a ";"; "IN,(C)" has no blank.
  const std::string_view text = textWithSlots.substr(0, textWithSlots.find(';'));
  const std::size_t mnemonicEnd = std::min(text.find_first_of(" ,"), text.size());
  Operation operation;
  operation.mnemonic = ReadMnemonic(text.substr(0, mnemonicEnd));
  std::string_view rest = text.substr(mnemonicEnd);
  rest.remove_prefix(std::min(rest.find_first_not_of(" ,"), rest.size()));
  const std::vector<std::string_view> parts = SplitOperands(rest);
  const bool conditional = TakesCondition(operation.mnemonic, parts.size());
  for (std::size_t index = 0; index < parts.size() && index < operation.operands.size(); ++index) {
    OperandInfo& operand = operation.operands[index];
    if (index == 0 && conditional) {
      operand = {OperandKind::Condition, static_cast<uint8_t>(IndexOf(ConditionTexts, parts[0]))};
    } else if (index > 0 && text[text.size() - parts.back().size() - 1] == ' ' &&
               index + 1 == parts.size()) {
      operand = RegisterOperand(OperandKind::RegisterCopy, parts[index]);
    } else {
      operand = ClassifyOperand(parts[index]);
    }
  }
  DescribeFlow(operation);
  return operation;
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
