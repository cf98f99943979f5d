#include "engine/line_emission.h"

#include <array>

#include "engine/decoder_state.h"
#include "platform/platform.h"

int32_t LineFormat = FormatBytesAfterAddress;

namespace {

constexpr char UpperHexDigit[] = "0123456789ABCDEF";

constexpr std::array<char, 3 * 256> HexByteTable = [] {
  std::array<char, 3 * 256> table{};
  for (int value = 0; value < 256; ++value) {
    table[3 * value] = '$';
    table[3 * value + 1] = UpperHexDigit[value >> 4];
    table[3 * value + 2] = UpperHexDigit[value & 15];
  }
  return table;
}();

std::string Line;
std::string ItemText;

void AppendByteField(std::string& line) {
  if (ByteTrail.size() >= ByteFieldWidth) {
    line.append(ByteTrail, 0, ByteFieldWidth);
  } else {
    line.append(ByteFieldWidth - ByteTrail.size(), ' ');
    line += ByteTrail;
  }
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
  return std::string_view(HexByteTable.data() + 3 * (value & 0xFF), 3);
}

std::string HexWord(int value) {
  std::string text = "$";
  AppendHexWord(text, static_cast<uint16_t>(value));
  return text;
}

void AppendHexPair(std::string& text, uint8_t byte) {
  text += UpperHexDigit[byte >> 4];
  text += UpperHexDigit[byte & 15];
}

void AppendHexWord(std::string& text, uint16_t value) {
  AppendHexPair(text, static_cast<uint8_t>(value >> 8));
  AppendHexPair(text, static_cast<uint8_t>(value));
}

void EmitLine(std::string_view text) {
  PollEvents();
  Line.clear();
  AppendHexWord(Line, LineStart);
  Line += ' ';
  switch (LineFormat) {
    case FormatNoBytes:
      Line += text;
      break;
    case FormatBytesAsComments:
      Line += text;
      Line += " ; ";
      Line += ByteTrail;
      break;
    default:
      AppendByteField(Line);
      Line += "  ";
      Line += text;
      break;
  }
  ByteTrail.clear();
  ListingAppend(Line);
  ListingSelect(ListingCount() - 1);
}

void EmitText(std::initializer_list<std::string_view> parts) {
  ItemText.clear();
  for (std::string_view part : parts) ItemText += part;
  EmitLine(ItemText);
}
