#include "engine/decoder.h"

#include "engine/name_tables.h"

// A DD or FD prefix only chooses the index register for what follows, so a chain of them is
// read in this loop (the last prefix wins): images can hold thousands of them in a row. The
// mark is read again for the byte after each prefix.
Item Decoder::DecodeItem(uint16_t address) {
  state_ = {address, IndexNone, 0};
  Item item;
  item.address = address;
  for (;;) {
    const uint8_t mark = image_.marks[state_.Pc];
    const uint8_t byte = FetchByte();
    if (mark == MarkByte || mark == MarkWord) {
      item.kind = mark == MarkByte ? ItemKind::ByteData : ItemKind::WordData;
      item.operand = mark == MarkByte ? byte : static_cast<uint16_t>(byte | FetchByte() << 8);
      break;
    }
    if (byte != 0xDD && byte != 0xFD) {
      DecodeInstruction(byte, item);
      break;
    }
    state_.IndexMode = byte == 0xDD ? IndexIX : IndexIY;
    ++item.prefixes;
    // Memory full of prefixes: after all 65536 bytes the chain has met its own start. A prefix
    // that no opcode follows does nothing on the Z80, so the item reads as a NOP.
    if (state_.Pc == address) {
      item.entry = &(*pages_.main[IndexNone])[0x00];
      break;
    }
  }
  // What follows the prefixes is short, so Pc tells its length; the prefixes are counted, as a
  // chain of them can fill memory.
  item.length = item.prefixes + static_cast<uint16_t>(state_.Pc - address - item.prefixes);
  item.indexMode = state_.IndexMode;
  item.displacement = state_.Displacement;
  return item;
}

void Decoder::DecodeInstruction(uint8_t opcode, Item& item) {
  item.opcode = opcode;
  if (opcode == 0xCB) {
    if (state_.IndexMode != IndexNone) FetchDisplacement();
    item.page = Page::CB;
    item.opcode = FetchByte();
    item.entry = &(*pages_.cb[state_.IndexMode])[item.opcode];
  } else if (opcode == 0xED) {
    item.page = Page::ED;
    item.opcode = FetchByte();
    item.entry = &(*pages_.ed)[item.opcode];
  } else {
    item.entry = &(*pages_.main[state_.IndexMode])[opcode];
    if (item.entry->text.hasDisplacement) FetchDisplacement();
  }
  FetchOperand(item);
}

// Both bytes behind the opcode are read whatever the instruction takes, and the operand is
// chosen from them without a branch: which kind it is cannot be predicted in unknown code.
void Decoder::FetchOperand(Item& item) {
  const ItemTemplate& text = item.entry->text;
  const uint8_t low = image_.bytes[state_.Pc];
  const uint8_t high = image_.bytes[static_cast<uint16_t>(state_.Pc + 1)];
  const uint16_t byKind[] = {
      0,                                                            // None
      0,                                                            // Displacement
      low,                                                          // Byte
      static_cast<uint16_t>(low | high << 8),                       // Word
      static_cast<uint16_t>(state_.Pc + 1 + SignExtend(low)),       // RelativeTarget
  };
  item.operand = byKind[static_cast<int>(text.fetchedOperand)];
  state_.Pc = static_cast<uint16_t>(state_.Pc + text.operandBytes);
}

bool Item::FallsThrough() const {
  if (!entry || entry->operation.conditional) return true;
  return entry->operation.flow != FlowKind::Jump && entry->operation.flow != FlowKind::Return;
}

std::optional<uint16_t> Item::Target() const {
  if (!entry) return std::nullopt;
  switch (entry->operation.flow) {
    case FlowKind::Jump:
    case FlowKind::Call:
      if (entry->operation.indirect) return std::nullopt;
      return operand;
    case FlowKind::Restart: return entry->operation.operands[0].value;
    default: return std::nullopt;
  }
}
