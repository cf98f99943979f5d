#include "engine/line_emission.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/decoder_state.h"
#include "engine/name_tables.h"
#include "platform/platform.h"

int32_t LineFormat = FormatBytesAfterAddress;

namespace {

constexpr char UpperHexDigit[] = "0123456789ABCDEF";

// "$3E " for every byte value: its first three characters are the operand form, its last three
// the form the byte columns show.
constexpr std::array<char, 4 * 256> HexByteTable = [] {
  std::array<char, 4 * 256> table{};
  for (int value = 0; value < 256; ++value) {
    table[4 * value] = '$';
    table[4 * value + 1] = UpperHexDigit[value >> 4];
    table[4 * value + 2] = UpperHexDigit[value & 15];
    table[4 * value + 3] = ' ';
  }
  return table;
}();

const char* HexByteEntry(uint8_t value) { return HexByteTable.data() + 4 * value; }

// "+$05" or "-3" for every displacement byte, in a block of fixed size.
struct DisplacementEntry {
  std::array<char, 4> text;
  uint8_t length;
};

const std::array<DisplacementEntry, 256> DisplacementTexts = [] {
  std::array<DisplacementEntry, 256> table{};
  for (int value = 0; value < 256; ++value) {
    const std::string text = DisplacementText(static_cast<uint8_t>(value));
    std::copy(text.begin(), text.end(), table[value].text.begin());
    table[value].length = static_cast<uint8_t>(text.size());
  }
  return table;
}();

// Lines are laid out where the listing keeps them. Texts are written in blocks of fixed size,
// so a line asks for room for its text, all of the item's bytes, and the blocks' surplus.
constexpr std::size_t LineSurplus = 128;

char* StartLine(std::size_t textLength, uint32_t itemBytes) {
  PollEvents();
  return ListingLineSpace(textLength + 3 * std::size_t{itemBytes} + LineSurplus);
}

char* PutHexPair(char* out, uint8_t byte) {
  std::memcpy(out, HexByteEntry(byte) + 1, 2);
  return out + 2;
}

char* PutHexWord(char* out, uint16_t value) {
  *out = '$';
  PutHexPair(out + 1, static_cast<uint8_t>(value >> 8));
  return PutHexPair(out + 3, static_cast<uint8_t>(value));
}

// Fetches what an operand stands for and writes its text at out; returns the end of it.
char* PutOperand(char* out, Operand operand) {
  switch (operand) {
    case Operand::Displacement: {
      const DisplacementEntry& entry = DisplacementTexts[Displacement];
      std::memcpy(out, entry.text.data(), entry.text.size());
      return out + entry.length;
    }
    case Operand::Byte:
      std::memcpy(out, HexByteEntry(FetchByte()), 3);
      return out + 3;
    case Operand::Word: return PutHexWord(out, FetchWord());
    case Operand::RelativeTarget: {
      const uint8_t offset = FetchByte();
      return PutHexWord(out, static_cast<uint16_t>(Pc + SignExtend(offset)));
    }
    case Operand::None: break;
  }
  return out;
}

// Every part of the text goes as one block of MaxTemplateText characters, whatever its length:
// the next part or the line's end lands on the surplus.
char* PutTemplate(char* out, const ItemTemplate& item) {
  std::size_t copied = 0;
  std::memcpy(out, item.text.data(), MaxTemplateText);
  for (std::size_t slot = 0; slot < item.operands.size(); ++slot) {
    if (item.operands[slot] == Operand::None) break;
    out += item.slotAt[slot] - copied;
    copied = item.slotAt[slot];
    out = PutOperand(out, item.operands[slot]);
    std::memcpy(out, item.text.data() + copied, MaxTemplateText);
  }
  return out + (item.length - copied);
}

// "01 34 12 ": count bytes from address on, each with a blank behind it.
char* PutBytes(char* out, uint16_t address, uint32_t count) {
  for (uint32_t index = 0; index < count; ++index, out += 3) {
    std::memcpy(out, HexByteEntry(MemoryImage[address++]) + 1, 3);
  }
  return out;
}

// Nearly every item has at most four bytes. Four are written whatever the count, so that how
// many there are decides no branch; the surplus lands where the line is written later, or
// behind its end.
constexpr uint32_t BytesAlwaysWritten = 4;

// The bytes right-aligned in the field, or as many of the first as fill it.
char* PutByteField(char* out, uint32_t itemBytes) {
  static_assert(3 * BytesAlwaysWritten == ByteFieldWidth);
  const uint32_t shown = std::min(itemBytes, BytesAlwaysWritten);
  std::memset(out, ' ', ByteFieldWidth);
  PutBytes(out + ByteFieldWidth - 3 * shown, LineStart, BytesAlwaysWritten);
  std::memcpy(out + ByteFieldWidth, "  ", 2);
  return out + ByteFieldWidth + 2;
}

// All of the item's bytes, as the comment behind the text shows them.
char* PutTrailingBytes(char* out, uint32_t itemBytes) {
  PutBytes(out, LineStart, BytesAlwaysWritten);
  if (itemBytes <= BytesAlwaysWritten) return out + 3 * itemBytes;
  return PutBytes(out + 3 * BytesAlwaysWritten,
                  static_cast<uint16_t>(LineStart + BytesAlwaysWritten),
                  itemBytes - BytesAlwaysWritten);
}

// The address and, in the layout with bytes, the field: all that stands in front of the text,
// where the text goes. itemBytes counts the item's bytes, also those still to be fetched.
char* PutLineHead(char* line, uint32_t itemBytes) {
  PutHexPair(line, static_cast<uint8_t>(LineStart >> 8));
  std::memcpy(line + 2, HexByteEntry(static_cast<uint8_t>(LineStart)) + 1, 3);
  if (LineFormat != FormatBytesAfterAddress) return line + 5;
  return PutByteField(line + 5, itemBytes);
}

// In the layout with bytes as comments, " ; " and the bytes behind the text; then the line
// joins the listing and is selected.
void FinishLine(char* line, char* textEnd) {
  char* end = textEnd;
  if (LineFormat == FormatBytesAsComments) {
    std::memcpy(end, " ; ", 3);
    end = PutTrailingBytes(end + 3, ByteTrail.count);
  }
  ByteTrail.clear();
  ListingAppendWritten(static_cast<std::size_t>(end - line));
  ListingSelect(ListingCount() - 1);
}

}  // namespace

std::string_view HexByte(int value) {
  return std::string_view(HexByteEntry(static_cast<uint8_t>(value)), 3);
}

std::string HexWord(int value) {
  std::string text(5, ' ');
  PutHexWord(text.data(), static_cast<uint16_t>(value));
  return text;
}

void EmitItem(const ItemTemplate& item) {
  const uint32_t itemBytes = ByteTrail.count + item.operandBytes;
  char* line = StartLine(MaxTemplateText, itemBytes);
  FinishLine(line, PutTemplate(PutLineHead(line, itemBytes), item));
}

void EmitText(std::initializer_list<std::string_view> parts) {
  std::size_t textLength = 0;
  for (std::string_view part : parts) textLength += part.size();
  char* line = StartLine(textLength, ByteTrail.count);
  char* end = PutLineHead(line, ByteTrail.count);
  for (std::string_view part : parts) {
    std::memcpy(end, part.data(), part.size());
    end += part.size();
  }
  FinishLine(line, end);
}
