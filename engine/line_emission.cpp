#include "engine/line_emission.h"

#include <array>

#include "engine/decoder_state.h"
#include "platform/platform.h"

int32_t LineFormat = FormatBytesAfterAddress;

namespace {

constexpr char UpperHexDigit[] = "0123456789ABCDEF";

// "$3E " for every byte value: its first three characters are the operand form, its last three
// the form that ByteTrail holds, so both are views of one table.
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

std::string Line;

void AppendByteField() {
  if (ByteTrail.size() >= ByteFieldWidth) {
    Line.append(ByteTrail, 0, ByteFieldWidth);
  } else {
    Line.append(ByteFieldWidth - ByteTrail.size(), ' ');
    Line += ByteTrail;
  }
}

// A line is built in place: the part in front of the item's text, the text, then the part
// behind it, so that the text is copied once. The address's low byte and the blank behind it
// come as one table entry.
void BeginLine() {
  PollEvents();
  Line.clear();
  AppendHexPair(Line, static_cast<uint8_t>(LineStart >> 8));
  Line += ByteTrailEntry(static_cast<uint8_t>(LineStart));
  if (LineFormat != FormatNoBytes && LineFormat != FormatBytesAsComments) {
    AppendByteField();
    Line += "  ";
  }
}

void EndLine() {
  if (LineFormat == FormatBytesAsComments) {
    Line += " ; ";
    Line += ByteTrail;
  }
  ByteTrail.clear();
  ListingAppend(Line);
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

std::string_view ByteTrailEntry(uint8_t byte) { return std::string_view(HexByteEntry(byte) + 1, 3); }

std::string HexWord(int value) {
  std::string text = "$";
  AppendHexWord(text, static_cast<uint16_t>(value));
  return text;
}

void AppendHexPair(std::string& text, uint8_t byte) { text.append(HexByteEntry(byte) + 1, 2); }

void AppendHexWord(std::string& text, uint16_t value) {
  AppendHexPair(text, static_cast<uint8_t>(value >> 8));
  AppendHexPair(text, static_cast<uint8_t>(value));
}

void EmitLine(std::string_view text) {
  BeginLine();
  Line += text;
  EndLine();
}

void EmitText(std::initializer_list<std::string_view> parts) {
  BeginLine();
  for (std::string_view part : parts) Line += part;
  EndLine();
}
