#include "engine/item_template.h"

#include <stdexcept>

#include "engine/decoder_state.h"

namespace {

Operand SlotOperand(char mark) {
  switch (mark) {
    case DisplacementSlot[0]: return Operand::Displacement;
    case ByteSlot[0]: return Operand::Byte;
    case WordSlot[0]: return Operand::Word;
    case RelativeTargetSlot[0]: return Operand::RelativeTarget;
    default: return Operand::None;
  }
}

// The displacement is fetched before the text is laid out, and not for the slot.
int OperandBytes(Operand operand) {
  switch (operand) {
    case Operand::Byte:
    case Operand::RelativeTarget: return 1;
    case Operand::Word: return 2;
    default: return 0;
  }
}

}  // namespace

std::string JoinText(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

ItemTemplate MakeItemTemplate(std::string_view textWithSlots) {
  ItemTemplate item;
  std::size_t slots = 0;
  for (char character : textWithSlots) {
    const Operand operand = SlotOperand(character);
    if (operand == Operand::None) {
      if (item.length == MaxTemplateText) throw std::logic_error("instruction text too long");
      item.text[item.length++] = character;
      continue;
    }
    if (slots == item.operands.size()) throw std::logic_error("too many operand slots");
    if (item.length > MaxSlotColumn) throw std::logic_error("operand slot too far right");
    item.slotAt[slots] = item.length;
    item.operands[slots++] = operand;
    if (operand == Operand::Displacement) item.hasDisplacement = true;
    item.operandBytes += OperandBytes(operand);
  }
  return item;
}

OpcodeRow MakeOpcodeRow(DescribeOpcode describe, uint8_t indexMode) {
  const uint8_t savedMode = IndexMode;
  IndexMode = indexMode;
  OpcodeRow row;
  for (int opcode = 0; opcode < 256; ++opcode) {
    row[opcode] = MakeItemTemplate(describe(static_cast<uint8_t>(opcode)));
  }
  IndexMode = savedMode;
  return row;
}

OpcodeTable MakeOpcodeTable(DescribeOpcode describe) {
  OpcodeTable table;
  for (const uint8_t mode : {IndexNone, IndexIX, IndexIY}) {
    table[IndexRow(mode)] = MakeOpcodeRow(describe, mode);
  }
  return table;
}
