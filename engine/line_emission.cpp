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
// so a line asks for room for its text, the bytes fetched so far and up to two more, and the
// blocks' surplus behind them.
constexpr std::size_t LineSurplus = 128;

char* StartLine(std::size_t textLength) {
  PollEvents();
  constexpr std::size_t laterFetches = 2;
  const std::size_t bytesLength = 3 * (std::size_t{ByteTrail.count} + laterFetches);
  return ListingLineSpace(textLength + bytesLength + LineSurplus);
}

// The text comes behind "1234 ", and in the layout with bytes behind the field and two blanks.
std::size_t TextColumn() {
  return LineFormat == FormatBytesAfterAddress ? 5 + ByteFieldWidth + 2 : 5;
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
char* PutFetchedBytes(char* out, uint16_t address, uint32_t count) {
  for (uint32_t index = 0; index < count; ++index, out += 3) {
    std::memcpy(out, HexByteEntry(MemoryImage[address++]) + 1, 3);
  }
  return out;
}

// The same at the end of a line, from LineStart on, where the first four bytes are written
// whether fetched or not: nearly every item has at most four, and the surplus lies behind the
// line's end.
char* PutFetchedBytesAtEnd(char* out, uint32_t count) {
  constexpr uint32_t alwaysWritten = 4;
  PutFetchedBytes(out, LineStart, alwaysWritten);
  if (count <= alwaysWritten) return out + 3 * count;
  return PutFetchedBytes(out + 3 * alwaysWritten,
                         static_cast<uint16_t>(LineStart + alwaysWritten), count - alwaysWritten);
}

// The bytes right-aligned in the field, or as many of the first as fill it. Only stores: a
// field put together elsewhere and loaded back would wait on the narrow stores that made it.
char* PutByteField(char* out, uint32_t count) {
  constexpr uint32_t shownAtMost = ByteFieldWidth / 3;
  const uint32_t shown = std::min(count, shownAtMost);
  std::memset(out, ' ', ByteFieldWidth + 2);
  PutFetchedBytes(out + ByteFieldWidth - 3 * shown, LineStart, shown);
  return out + ByteFieldWidth + 2;
}

// The item's text stands in line from TextColumn() to textEnd; this lays out the rest.
void FinishLine(char* line, char* textEnd) {
  const uint32_t count = ByteTrail.count;
  char* end = textEnd;
  if (LineFormat == FormatBytesAsComments) {
    std::memcpy(end, " ; ", 3);
    end = PutFetchedBytesAtEnd(end + 3, count);
  }
  PutHexPair(line, static_cast<uint8_t>(LineStart >> 8));
  std::memcpy(line + 2, HexByteEntry(static_cast<uint8_t>(LineStart)) + 1, 3);
  if (LineFormat == FormatBytesAfterAddress) PutByteField(line + 5, count);
  ByteTrail.clear();
  ListingAppendWritten(static_cast<std::size_t>(end - line));
  ListingSelect(ListingCount() - 1);
}

}  // namespace

std::string HexDigits(uint32_t value, int width) {
  std::string digits;
  do {
    digits.insert(digits.begin(), UpperHexDigit[value & 15]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string_view HexByte(int value) {
  return std::string_view(HexByteEntry(static_cast<uint8_t>(value)), 3);
}

std::string HexWord(int value) {
  std::string text(5, ' ');
  PutHexWord(text.data(), static_cast<uint16_t>(value));
  return text;
}

void EmitItem(const ItemTemplate& item) {
  char* line = StartLine(MaxTemplateText);
  FinishLine(line, PutTemplate(line + TextColumn(), item));
}

void EmitText(std::initializer_list<std::string_view> parts) {
  std::size_t textLength = 0;
  for (std::string_view part : parts) textLength += part.size();
  char* line = StartLine(textLength);
  char* end = line + TextColumn();
  for (std::string_view part : parts) {
    std::memcpy(end, part.data(), part.size());
    end += part.size();
  }
  FinishLine(line, end);
}
