// Intel HEX: lines ":" count address type data checksum, in hexadecimal digits, where the
// checksum makes the sum of all the record's bytes 0. Data records (00) load at their address,
// in any order, and may load a byte again only with the same value; 01 ends the file, 03 and 05
// give the start address, and 02 and 04 move the records by 16 or 64 KiB steps, which only 0
// may do in a Z80's 64 KiB.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "formats/readers.h"

namespace formats_detail {

namespace {

enum RecordType : uint8_t {
  Data = 0,
  EndOfFile = 1,
  ExtendedSegment = 2,
  StartSegment = 3,
  ExtendedLinear = 4,
  StartLinear = 5,
};

// The fields of a record, in place: a HEX file of 64 KiB has thousands of them.
struct Record {
  uint16_t address = 0;
  uint8_t type = 0;
  uint8_t size = 0;
  std::array<uint8_t, 255> bytes;
  std::span<const uint8_t> data() const { return {bytes.data(), size}; }
};

// Count, address, type and checksum around the data.
constexpr std::size_t Framing = 5;

int DigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

// A record, or why the line is none.
std::variant<Record, std::string> ParseRecord(std::string_view line) {
  if (line.empty() || line[0] != ':') return std::string("not a HEX record: no ':' at the start");
  const std::string_view digits = line.substr(1);
  if (digits.size() % 2 != 0) return std::string("bad record: an odd number of digits");
  const std::size_t count = digits.size() / 2;
  std::array<uint8_t, Framing + 255> bytes;
  uint8_t sum = 0;
  for (std::size_t index = 0; index < count; ++index) {
    const int high = DigitValue(digits[2 * index]);
    const int low = DigitValue(digits[2 * index + 1]);
    if (high < 0 || low < 0) return std::string("bad record: a character that is no hex digit");
    const auto byte = static_cast<uint8_t>(high << 4 | low);
    sum = static_cast<uint8_t>(sum + byte);
    if (index < bytes.size()) bytes[index] = byte;
  }
  if (count < Framing) return std::string("bad record: too short");
  if (count != Framing + bytes[0]) {
    return "bad record: it announces " + std::to_string(bytes[0]) + " bytes of data and has " +
           std::to_string(count - Framing);
  }
  if (sum != 0) return std::string("bad checksum");
  Record record{static_cast<uint16_t>(bytes[1] << 8 | bytes[2]), bytes[3], bytes[0], {}};
  std::copy(bytes.begin() + 4, bytes.begin() + 4 + record.size, record.bytes.begin());
  return record;
}

uint32_t BigEndian(std::span<const uint8_t> data) {
  uint32_t value = 0;
  for (const uint8_t byte : data) value = value << 8 | byte;
  return value;
}

// Walks the file's lines, blanks at the end of each left off and empty lines skipped; stops when
// visit returns false.
template <typename Visit>
void ForEachLine(Bytes bytes, Visit visit) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    line = line.substr(0, line.find_last_not_of(" \t\r") + 1);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    if (!visit(number, line)) return;
  }
}

// What the record on line number does to the image and memory, or why it may not.
std::optional<std::string> Apply(const Record& record, int number, ContainerImage& image,
                                 PlacedPieces& memory) {
  const std::span<const uint8_t> data = record.data();
  const std::size_t size = data.size();
  switch (record.type) {
    case Data:
      return memory.Place(record.address, data, number);
    case ExtendedSegment:
    case ExtendedLinear: {
      if (size != 2) return "bad record: an extended address has 2 bytes";
      const uint32_t base = BigEndian(data);
      if (base == 0) return std::nullopt;
      return "the extended address " + HexWord(static_cast<int>(base)) +
             " moves the records past 64 KiB";
    }
    case StartSegment:
    case StartLinear: {
      if (size != 4) return "bad record: a start address has 4 bytes";
      const uint32_t value = BigEndian(data);
      const uint32_t start =
          record.type == StartLinear ? value : (value >> 16) * 16 + (value & 0xFFFF);
      if (start > 0xFFFF) return std::string("the start address lies past 64 KiB");
      image.entries.push_back(static_cast<uint16_t>(start));
      return std::nullopt;
    }
    default:
      return "unknown record type " + std::to_string(record.type);
  }
}

}  // namespace

bool LooksLikeHex(Bytes bytes) {
  bool looks = false;
  ForEachLine(bytes, [&looks](int, std::string_view line) {
    looks = std::holds_alternative<Record>(ParseRecord(line));
    return false;
  });
  return looks;
}

ContainerResult ReadHex(Bytes bytes) {
  ContainerImage image;
  PlacedPieces memory("line");
  std::optional<std::string> error;
  int records = 0;
  int endLine = 0;
  int linesAfterEnd = 0;
  ForEachLine(bytes, [&](int number, std::string_view line) {
    if (endLine != 0) {
      ++linesAfterEnd;
      return true;
    }
    auto parsed = ParseRecord(line);
    if (auto* why = std::get_if<std::string>(&parsed)) {
      error = "line " + std::to_string(number) + ": " + *why;
      return false;
    }
    const Record& record = std::get<Record>(parsed);
    ++records;
    if (record.type == EndOfFile) {
      endLine = number;
      return true;
    }
    if (auto refused = Apply(record, number, image, memory)) {
      error = "line " + std::to_string(number) + ": " + *refused;
      return false;
    }
    return true;
  });
  if (error) return Refusal(*error);
  if (records == 0) return Refusal("not an Intel HEX file: it holds no records");
  if (endLine == 0) return Refusal("truncated HEX file: no end record (type 01)");
  image.segments = memory.Segments();
  if (image.segments.empty()) return Refusal("the HEX file holds no data records to load");
  if (linesAfterEnd > 0) {
    image.notes.push_back(std::to_string(linesAfterEnd) + " lines after the end record (line " +
                          std::to_string(endLine) + ") are ignored");
  }
  return image;
}

}  // namespace formats_detail
