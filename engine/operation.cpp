#include "engine/operation.h"

#include <algorithm>
#include <vector>

#include "engine/item_template.h"

namespace {

constexpr std::string_view Mnemonics[] = {
    "ADC",  "ADD",  "AND",  "BIT",  "CALL", "CCF",  "CP",   "CPD",  "CPDR", "CPI",   "CPIR",
    "CPL",  "DAA",  "DEC",  "DI",   "DJNZ", "EI",   "EX",   "EXX",  "HALT", "IM",    "IN",
    "INC",  "IND",  "INDR", "INI",  "INIR", "JP",   "JR",   "LD",   "LDD",  "LDDR",  "LDI",
    "LDIR", "NEG",  "NOP",  "OR",   "OUT",  "OUTD", "OUTDR", "OUTI", "OUTIR", "POP", "PUSH",
    "RES",  "RET",  "RETI", "RETN", "RL",   "RLA",  "RLC",  "RLCA", "RLD",  "RR",    "RRA",
    "RRC",  "RRCA", "RRD",  "RST",  "SBC",  "SCF",  "SET",  "SLA",  "SLL",  "SRA",   "SRL",
    "SUB",  "XOR",
};

// Indexed by Register; None has no text.
constexpr std::string_view RegisterTexts[] = {
    "",    "A",   "B",   "C",   "D",   "E",  "H",  "L",  "I",  "R",  "IXH",
    "IXL", "IYH", "IYL", "AF",  "AF'", "BC", "DE", "HL", "SP", "IX", "IY",
};

constexpr std::string_view ConditionTexts[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};

// The interned view of a mnemonic, so that an operation outlives the text it was read from.
std::string_view InternMnemonic(std::string_view text) {
  for (std::string_view mnemonic : Mnemonics) {
    if (mnemonic == text) return mnemonic;
  }
  return {};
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

bool TakesCondition(std::string_view mnemonic, std::size_t operandCount) {
  if (mnemonic == "RET") return operandCount == 1;
  return (mnemonic == "JP" || mnemonic == "JR" || mnemonic == "CALL") && operandCount == 2;
}

void DescribeFlow(Operation& operation) {
  const std::string_view mnemonic = operation.mnemonic;
  operation.conditional = operation.operands[0].kind == OperandKind::Condition;
  if (mnemonic == "JP" || mnemonic == "JR") {
    operation.flow = FlowKind::Jump;
    operation.indirect = operation.operands[0].kind == OperandKind::Indirect;
  } else if (mnemonic == "DJNZ") {
    operation.flow = FlowKind::Jump;
    operation.conditional = true;
  } else if (mnemonic == "CALL") {
    operation.flow = FlowKind::Call;
  } else if (mnemonic == "RST") {
    operation.flow = FlowKind::Restart;
  } else if (mnemonic == "RET" || mnemonic == "RETI" || mnemonic == "RETN") {
    operation.flow = FlowKind::Return;
  } else if (mnemonic == "HALT") {
    operation.flow = FlowKind::Halt;
  }
}

}  // namespace

Operation DescribeOperation(std::string_view textWithSlots) {
  // ED 70 and ED 71 carry a comment of question marks behind a ";"; "IN,(C)" has no blank.
  const std::string_view text = textWithSlots.substr(0, textWithSlots.find(';'));
  const std::size_t mnemonicEnd = std::min(text.find_first_of(" ,"), text.size());
  Operation operation;
  operation.mnemonic = InternMnemonic(text.substr(0, mnemonicEnd));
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

std::string_view RegisterText(Register name) {
  return RegisterTexts[static_cast<std::size_t>(name)];
}

std::string_view ConditionText(Condition condition) {
  return ConditionTexts[static_cast<std::size_t>(condition)];
}
