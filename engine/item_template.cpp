/*
 * Turns an opcode page's text with slot marks into an ItemTemplate in one pass. Plain characters
 * are copied into the text, a displacement mark records its column, and a byte, word or relative
 * mark records the operand, its column and how many bytes it fetches.
 */
#include "engine/item_template.h"

namespace {

// Any character that is not a slot mark is plain text.
SlotOperand SlotAt(char mark) {
  switch (mark) {
    case DisplacementSlot[0]: return SlotOperand::Displacement;
    case ByteSlot[0]: return SlotOperand::Byte;
    case WordSlot[0]: return SlotOperand::Word;
    case RelativeTargetSlot[0]: return SlotOperand::RelativeTarget;
    default: return SlotOperand::None;
  }
}

// The displacement is fetched before the operands, and not for its slot.
int OperandBytes(SlotOperand operand) {
  switch (operand) {
    case SlotOperand::Byte:
    case SlotOperand::RelativeTarget: return 1;
    case SlotOperand::Word: return 2;
    default: return 0;
  }
}

}  // namespace

ItemTemplate MakeItemTemplate(std::string_view textWithSlots) {
  ItemTemplate item;
  for (char character : textWithSlots) {
    const SlotOperand operand = SlotAt(character);
    if (operand == SlotOperand::None) {
      // Characters beyond MaxTemplateText are dropped, so the text array is never overrun.
      if (item.textLength < MaxTemplateText) item.text[item.textLength++] = character;
    } else if (operand == SlotOperand::Displacement) {
      item.hasDisplacement = true;
      item.displacementAt = item.textLength;
    } else if (item.textLength <= MaxSlotColumn) {
      // Example: "LD A," followed by ByteSlot gives textLength 5, fetchedAt 5 and operandBytes 1.
      item.fetchedOperand = operand;
      item.fetchedAt = item.textLength;
      item.operandBytes = static_cast<uint8_t>(OperandBytes(operand));
    }
  }
  if (item.fetchedOperand == SlotOperand::None) item.fetchedAt = item.textLength;
  return item;
}
