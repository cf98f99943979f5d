// What the SDCC tool chain says about a program it linked: the image from the linker's Intel
// hex file, and every statement that made bytes from the .rst listings the linker rewrites with
// the final addresses (-u). A listing line that made bytes reads
//   "      00020A 29               [11]   53 \tadd\thl, hl"
// an address of six digits from column 6, up to seven bytes of two digits from column 13 (an
// instruction has at most four), and, for an instruction only, its cycle count in brackets;
// then the line number and the statement. A statement with more bytes goes on below,
// in lines that leave the address blank:
//   "             6C 64"
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct ListedStatement {
  uint16_t address = 0;
  std::vector<uint8_t> bytes;
  bool instruction = false;  // the assembler gave it a cycle count
  std::string text;          // the statement as written: "add\thl, hl", ".ascii \"%d\""
};

namespace sdcc_listing_detail {

constexpr std::size_t AddressColumn = 6;
constexpr std::size_t BytesColumn = 13;
constexpr std::size_t MostBytesOnALine = 7;

inline int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

inline bool IsHexField(std::string_view line, std::size_t column, std::size_t width) {
  if (line.size() < column + width) return false;
  for (std::size_t index = column; index < column + width; ++index) {
    if (HexValue(line[index]) < 0) return false;
  }
  return true;
}

inline bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == text.npos; }

// The bytes of a line from column 13 on; column is left behind the last one.
inline std::vector<uint8_t> ReadBytes(std::string_view line, std::size_t& column) {
  std::vector<uint8_t> bytes;
  column = BytesColumn;
  while (bytes.size() < MostBytesOnALine && IsHexField(line, column, 2) &&
         (line.size() == column + 2 || line[column + 2] == ' ')) {
    bytes.push_back(static_cast<uint8_t>(HexValue(line[column]) * 16 + HexValue(line[column + 1])));
    column += 3;
  }
  return bytes;
}

// The statement behind the line number: the text from the first tab on.
inline std::string StatementText(const std::string& line) {
  const std::size_t start = line.find_first_not_of('\t', line.find('\t'));
  return start == std::string::npos ? std::string() : line.substr(start);
}

}  // namespace sdcc_listing_detail

// The statements of one .rst file that made bytes, in the order listed.
inline std::vector<ListedStatement> ReadRstListing(const std::filesystem::path& path) {
  using namespace sdcc_listing_detail;
  std::vector<ListedStatement> statements;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    const std::string_view view = line;
    const bool addressed = IsBlank(view.substr(0, AddressColumn)) &&
                           IsHexField(view, AddressColumn, 6) && view.size() > BytesColumn;
    const bool continued = !addressed && view.size() > BytesColumn &&
                           IsBlank(view.substr(0, BytesColumn)) && IsHexField(view, BytesColumn, 2);
    if (!addressed && !continued) continue;
    std::size_t column = 0;
    std::vector<uint8_t> bytes = ReadBytes(view, column);
    if (bytes.empty()) continue;  // a label, or .org
    if (continued) {
      if (statements.empty()) continue;
      std::vector<uint8_t>& earlier = statements.back().bytes;
      earlier.insert(earlier.end(), bytes.begin(), bytes.end());
      continue;
    }
    ListedStatement statement;
    statement.address =
        static_cast<uint16_t>(std::stoul(line.substr(AddressColumn, 6), nullptr, 16));
    statement.bytes = std::move(bytes);
    const std::size_t cycles = line.find_first_not_of(' ', column);
    statement.instruction = cycles != line.npos && line[cycles] == '[';
    statement.text = StatementText(line);
    statements.push_back(std::move(statement));
  }
  return statements;
}

// The bytes of an Intel hex file by address: data records only, up to the end record.
inline std::map<uint16_t, uint8_t> ReadIntelHex(const std::filesystem::path& path) {
  using namespace sdcc_listing_detail;
  std::map<uint16_t, uint8_t> bytes;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    if (line.size() < 11 || line[0] != ':' || !IsHexField(line, 1, 8)) continue;
    auto field = [&](std::size_t at) { return HexValue(line[at]) * 16 + HexValue(line[at + 1]); };
    const int count = field(1);
    const int address = field(3) * 256 + field(5);
    const int type = field(7);
    if (type == 1) break;
    if (type != 0 || !IsHexField(line, 9, 2 * count)) continue;
    for (int index = 0; index < count; ++index) {
      bytes[static_cast<uint16_t>(address + index)] = static_cast<uint8_t>(field(9 + 2 * index));
    }
  }
  return bytes;
}
