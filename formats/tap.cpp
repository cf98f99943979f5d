// A ZX Spectrum tape image (.tap): blocks as the ROM saves them, each a length word, then that
// many bytes: a flag, the data and a checksum (the XOR of flag and data). A header block (flag
// 0, 17 bytes of data, and a data block after it) says what that data block is: its type (0
// BASIC program, 1 and 2 arrays, 3 bytes, "CODE"), a 10-character name, the data's length and
// two parameters, the first of which is where CODE loads. Only CODE has an address in memory;
// the rest is skipped with a note. CODE blocks may come in any order, and may load a byte again
// only with the same value. A tape says nothing of where its code starts (a BASIC loader's USR
// does), so it gives no entry.
#include <array>

#include "formats/readers.h"

namespace formats_detail {

namespace {

constexpr uint8_t HeaderFlag = 0x00;
constexpr std::size_t HeaderLength = 19;  // flag, 17 bytes, checksum
constexpr uint8_t CodeType = 3;
constexpr std::array<std::string_view, 3> SkippedTypes = {"BASIC program", "number array",
                                                          "character array"};

struct Block {
  int number;      // from 1, as the user counts them
  Bytes contents;  // flag, data and checksum
  uint8_t Flag() const { return contents[0]; }
  Bytes Data() const { return contents.subspan(1, contents.size() - 2); }
  // A header's flag and length; 17 bytes of data saved with flag 0 look the same.
  bool HasHeaderShape() const { return Flag() == HeaderFlag && contents.size() == HeaderLength; }
};

struct Blocks {
  std::vector<Block> blocks;
  std::optional<std::string> error;
};

std::string BlockName(int number) { return "block " + std::to_string(number); }

bool ChecksumHolds(Bytes contents) {
  uint8_t sum = 0;
  for (const uint8_t byte : contents) sum ^= byte;
  return sum == 0;
}

Blocks SplitBlocks(Bytes tape) {
  Blocks result;
  for (int number = 1; !tape.empty(); ++number) {
    if (tape.size() < 2) {
      result.error = "truncated tape: " + BlockName(number) + " has half a length";
      return result;
    }
    const uint16_t length = WordAt(tape, 0);
    if (length < 2) {
      result.error = "bad tape: " + BlockName(number) + " has " + std::to_string(length) +
                     " bytes, too few for a flag and a checksum";
      return result;
    }
    if (tape.size() - 2 < length) {
      result.error = "truncated tape: " + BlockName(number) + " needs " + std::to_string(length) +
                     " bytes, " + std::to_string(tape.size() - 2) + " are left";
      return result;
    }
    result.blocks.push_back({number, tape.subspan(2, length)});
    tape = tape.subspan(2 + length);
  }
  return result;
}

// The name as the Spectrum shows it, blanks at the end left off.
std::string FileName(const Block& header) {
  std::string name;
  for (const uint8_t byte : header.Data().subspan(1, 10)) {
    name += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
  }
  name.erase(name.find_last_not_of(' ') + 1);
  return "\"" + name + "\"";
}

std::string TypeName(uint8_t type) {
  return type < SkippedTypes.size() ? std::string(SkippedTypes[type])
                                    : "block of type " + std::to_string(type);
}

// A block that has a header's shape is a header only when a data block follows it; otherwise
// it is data without a header, as any other block that no header announces.
bool IsHeaderOf(const Block& block, std::span<const Block> after) {
  return block.HasHeaderShape() && !after.empty() && !after.front().HasHeaderShape();
}

std::string HeaderlessNote(const Block& block) {
  std::string note = BlockName(block.number) + ": " + std::to_string(block.Data().size()) +
                     " bytes without a header, so without an address, are skipped";
  if (block.HasHeaderShape()) note += " (a header's flag and length, but no data block follows)";
  return note;
}

// Loads the data block that header announces, when it is CODE, or notes what is skipped.
std::optional<ContainerError> TakeFile(const Block& header, const Block& data,
                                       ContainerImage& image, PlacedPieces& memory) {
  const std::string where = BlockName(data.number);
  const Bytes announced = header.Data();
  const uint8_t type = announced[0];
  const uint16_t length = WordAt(announced, 11);
  if (data.Data().size() != length) {
    return Refusal("bad tape: " + where + " holds " + std::to_string(data.Data().size()) +
                   " bytes, where its header " + FileName(header) + " announces " +
                   std::to_string(length));
  }
  if (type != CodeType) {
    image.notes.push_back(where + ": " + TypeName(type) + " " + FileName(header) + " skipped");
    return std::nullopt;
  }
  if (auto refused = memory.Place(WordAt(announced, 13), data.Data(), data.number)) {
    return Refusal("bad tape: " + where + ": " + *refused);
  }
  return std::nullopt;
}

}  // namespace

bool LooksLikeTap(Bytes bytes) {
  const Blocks split = SplitBlocks(bytes);
  return !split.error && !split.blocks.empty() && ChecksumHolds(split.blocks.front().contents);
}

ContainerResult ReadTap(Bytes bytes) {
  if (bytes.empty()) return Refusal("not a tape: the file is empty");
  const Blocks split = SplitBlocks(bytes);
  if (split.error) return Refusal(*split.error);
  for (const Block& block : split.blocks) {
    if (!ChecksumHolds(block.contents)) {
      return Refusal("bad tape: " + BlockName(block.number) + ": bad checksum");
    }
  }
  ContainerImage image;
  PlacedPieces memory("block");
  for (std::span<const Block> left = split.blocks; !left.empty();) {
    const Block& block = left.front();
    left = left.subspan(1);
    if (!IsHeaderOf(block, left)) {
      image.notes.push_back(HeaderlessNote(block));
      continue;
    }
    if (auto refused = TakeFile(block, left.front(), image, memory)) return *refused;
    left = left.subspan(1);
  }
  image.segments = memory.Segments();
  if (image.segments.empty()) return Refusal("the tape holds no CODE block to load");
  return image;
}

}  // namespace formats_detail
