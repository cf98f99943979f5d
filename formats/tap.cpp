// A ZX Spectrum tape image (.tap): blocks as the ROM saves them, each a length word, then that
// many bytes: a flag, the data and a checksum (the XOR of flag and data). A header block (flag
// 0, 17 bytes of data) says what the data block after it is: its type (0 BASIC program, 1 and 2
// arrays, 3 bytes, "CODE"), a 10-character name, the data's length and two parameters, the first
// of which is where CODE loads. Only CODE has an address in memory; the rest is skipped with a
// note. A tape says nothing of where its code starts (a BASIC loader's USR does), so it gives no
// entry.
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
  bool IsHeader() const { return Flag() == HeaderFlag && contents.size() == HeaderLength; }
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

}  // namespace

bool LooksLikeTap(Bytes bytes) {
  const Blocks split = SplitBlocks(bytes);
  return !split.error && !split.blocks.empty() && ChecksumHolds(split.blocks.front().contents);
}

ContainerResult ReadTap(Bytes bytes) {
  if (bytes.empty()) return Refusal("not a tape: the file is empty");
  Blocks split = SplitBlocks(bytes);
  if (split.error) return Refusal(*split.error);
  ContainerImage image;
  LoadedAddresses loaded;
  const Block* header = nullptr;  // the header whose data block comes next
  for (const Block& block : split.blocks) {
    const std::string where = BlockName(block.number);
    if (!ChecksumHolds(block.contents)) return Refusal("bad tape: " + where + ": bad checksum");
    if (block.IsHeader()) {
      if (header && header->Data()[0] == CodeType) {
        return Refusal("bad tape: the CODE header " + FileName(*header) + " in " +
                       BlockName(header->number) + " has no data block after it");
      }
      header = &block;
      continue;
    }
    if (!header) {
      image.notes.push_back(where + ": " + std::to_string(block.Data().size()) +
                            " bytes without a header, so without an address, are skipped");
      continue;
    }
    const Bytes announced = header->Data();
    const uint8_t type = announced[0];
    const uint16_t length = WordAt(announced, 11);
    if (block.Data().size() != length) {
      return Refusal("bad tape: " + where + " holds " + std::to_string(block.Data().size()) +
                     " bytes, where its header " + FileName(*header) + " announces " +
                     std::to_string(length));
    }
    if (type != CodeType) {
      image.notes.push_back(where + ": " + TypeName(type) + " " + FileName(*header) + " skipped");
    } else if (length > 0) {
      const uint16_t address = WordAt(announced, 13);
      if (auto refused = loaded.Take(address, length))
        return Refusal("bad tape: " + where + ": " + *refused);
      image.segments.push_back({address, {block.Data().begin(), block.Data().end()}});
    }
    header = nullptr;
  }
  if (header && header->Data()[0] == CodeType) {
    return Refusal("truncated tape: the CODE header " + FileName(*header) + " in " +
                   BlockName(header->number) + " has no data block after it");
  }
  if (image.segments.empty()) return Refusal("the tape holds no CODE block to load");
  return image;
}

}  // namespace formats_detail
