#include "engine/listing_line.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/hex_text.h"

namespace {

constexpr std::size_t LineSurplus = 128;

constexpr char HexDigit(int value) { return "0123456789ABCDEF"[value]; }

// "+$05" or "-3" (signed decimal, down to -128) for every displacement byte, in a block of
// fixed size.
struct DisplacementEntry {
  std::array<char, 4> text;
  uint8_t length;
};

constexpr std::array<DisplacementEntry, 256> DisplacementTexts = [] {
  std::array<DisplacementEntry, 256> entries{};
  for (int value = 0; value < 256; ++value) {
    DisplacementEntry& entry = entries[value];
    if (value < 0x80) {
      entry = {{'+', '$', HexDigit(value >> 4), HexDigit(value & 15)}, 4};
    } else if (256 - value >= 100) {
      entry = {{'-', '1', static_cast<char>('0' + (256 - value) / 10 % 10),
                static_cast<char>('0' + (256 - value) % 10)}, 4};
    } else if (256 - value >= 10) {
      entry = {{'-', static_cast<char>('0' + (256 - value) / 10),
                static_cast<char>('0' + (256 - value) % 10)}, 3};
    } else {
      entry = {{'-', static_cast<char>('0' + (256 - value))}, 2};
    }
  }
  return entries;
}();

char* PutDisplacement(char* out, uint8_t displacement) {
  const DisplacementEntry& entry = DisplacementTexts[displacement];
  std::memcpy(out, entry.text.data(), entry.text.size());
  return out + entry.length;
}

// "$3E" or "$1234", written without a branch on which it is: whether an operand follows the
// opcode, and of which kind, cannot be predicted in unknown code. Five characters are always
// written; the text behind the operand is copied over those that do not belong to it.
char* PutFetchedOperand(char* out, SlotOperand kind, uint16_t operand) {
  constexpr uint8_t Width[] = {0, 0, 3, 5, 5};  // by SlotOperand
  const bool oneByte = kind == SlotOperand::Byte;
  out[0] = '$';
  PutHexPair(out + 1, static_cast<uint8_t>(oneByte ? operand : operand >> 8));
  PutHexPair(out + 3, static_cast<uint8_t>(operand));
  return out + Width[static_cast<int>(kind)];
}

// The text is copied in blocks of MaxTemplateText characters around the operands: the next
// part or the line's end lands on the surplus.
char* PutTemplate(char* out, const Item& item) {
  const ItemTemplate& text = item.entry->text;
  std::size_t copied = 0;
  std::memcpy(out, text.text.data(), MaxTemplateText);
  if (text.hasDisplacement) {
    out = PutDisplacement(out + text.displacementAt, item.displacement);
    copied = text.displacementAt;
    std::memcpy(out, text.text.data() + copied, MaxTemplateText);
  }
  out = PutFetchedOperand(out + (text.fetchedAt - copied), text.fetchedOperand, item.operand);
  std::memcpy(out, text.text.data() + text.fetchedAt, MaxTemplateText);
  return out + (text.textLength - text.fetchedAt);
}

// "DEFB $41;A": a printable byte, $7F included, is shown behind a ";".
char* PutByteData(char* out, uint8_t byte) {
  std::memcpy(out, "DEFB ", 5);
  std::memcpy(out + 5, HexByteEntry(byte), 3);
  if (byte < 0x20 || byte > 0x7F) return out + 8;
  out[8] = ';';
  out[9] = static_cast<char>(byte);
  return out + 10;
}

char* PutWordData(char* out, uint16_t word) {
  std::memcpy(out, "DEFW ", 5);
  return PutHexWord(out + 5, word);
}

// "01 34 12 ": count bytes from address on, each with a blank behind it. Each byte is written
// as four characters, the fourth covered by the next byte or by what follows the bytes.
char* PutBytes(char* out, const MemoryImage& image, uint16_t address, uint32_t count) {
  for (uint32_t index = 0; index < count; ++index, out += 3) {
    std::memcpy(out, HexByteEntry(image.bytes[address++]) + 1, 4);
  }
  return out;
}

// Nearly every item has at most four bytes. Four are written whatever the count, so that how
// many there are decides no branch; the surplus lands where the line is written later, or
// behind its end.
constexpr uint32_t BytesAlwaysWritten = 4;

// The bytes right-aligned in the field, or as many of the first as fill it.
char* PutByteField(char* out, const Item& item, const MemoryImage& image) {
  static_assert(3 * BytesAlwaysWritten == ByteFieldWidth);
  const uint32_t shown = std::min(item.length, BytesAlwaysWritten);
  std::memset(out, ' ', ByteFieldWidth);
  PutBytes(out + ByteFieldWidth - 3 * shown, image, item.address, BytesAlwaysWritten);
  std::memcpy(out + ByteFieldWidth, "  ", 2);
  return out + ByteFieldWidth + 2;
}

// All of the item's bytes, as the comment behind the text shows them.
char* PutTrailingBytes(char* out, const Item& item, const MemoryImage& image) {
  PutBytes(out, image, item.address, BytesAlwaysWritten);
  if (item.length <= BytesAlwaysWritten) return out + 3 * item.length;
  return PutBytes(out + 3 * BytesAlwaysWritten, image,
                  static_cast<uint16_t>(item.address + BytesAlwaysWritten),
                  item.length - BytesAlwaysWritten);
}

}  // namespace

std::size_t LineRoom(const Item& item) {
  return MaxTemplateText + 3 * std::size_t{item.length} + LineSurplus;
}

char* WriteItemText(char* out, const Item& item) {
  switch (item.kind) {
    case ItemKind::ByteData: return PutByteData(out, static_cast<uint8_t>(item.operand));
    case ItemKind::WordData: return PutWordData(out, item.operand);
    case ItemKind::Instruction: break;
  }
  return PutTemplate(out, item);
}

char* WriteListingLine(char* out, const Item& item, LineFormat format, const MemoryImage& image) {
  PutHexPair(out, static_cast<uint8_t>(item.address >> 8));
  std::memcpy(out + 2, HexByteEntry(static_cast<uint8_t>(item.address)) + 1, 4);
  char* text = out + 5;
  if (format == FormatBytesAfterAddress) text = PutByteField(text, item, image);
  char* end = WriteItemText(text, item);
  if (format != FormatBytesAsComments) return end;
  std::memcpy(end, " ; ", 3);
  return PutTrailingBytes(end + 3, item, image);
}
