// An MSX cartridge without a mapper, as a dump of its 8, 16, 32 or 48 KiB. At start-up the BIOS
// looks for "AB" at $4000 and at $8000 of every slot; the 16 bytes there are the header: "AB",
// then the words INIT, STATEMENT, DEVICE and TEXT, then six reserved bytes.
//
// Where a dump loads is not in the file, so it follows from its size and header:
// - 8 or 16 KiB: at $4000, where almost every such cartridge sits; at $8000 when INIT points
//   into $8000-$BFFF, or when there is no INIT but a TEXT (a BASIC program, which the BIOS
//   only runs from page 2). The header is at the start.
// - 32 KiB: at $4000-$BFFF, the header at $4000, at $8000 or at both.
// - 48 KiB: at $0000-$BFFF, the header at $4000 (or $8000).
// INIT, STATEMENT and DEVICE, where not zero, are routines the BIOS calls: entry points. TEXT
// points at tokenised BASIC, not at code, so it is no entry.
#include <array>

#include "formats/readers.h"

namespace formats_detail {

namespace {

constexpr std::size_t KiB = 1024;
constexpr uint16_t Page1 = 0x4000;
constexpr uint16_t Page2 = 0x8000;

struct HeaderWord {
  std::size_t offset;
  std::string_view name;
  bool isEntry;
};

constexpr std::array<HeaderWord, 4> HeaderWords = {{
    {2, "INIT", true},
    {4, "STATEMENT", true},
    {6, "DEVICE", true},
    {8, "TEXT", false},
}};

bool InPage2(uint16_t address) { return address >= Page2 && address < Page2 + 0x4000; }

bool HasHeaderAt(Bytes bytes, std::size_t offset) {
  return offset + 16 <= bytes.size() && bytes[offset] == 'A' && bytes[offset + 1] == 'B';
}

// Where an 8 or 16 KiB dump, whose header is at its start, loads.
uint16_t SmallRomAddress(Bytes bytes) {
  const uint16_t init = WordAt(bytes, 2);
  const uint16_t text = WordAt(bytes, 8);
  const bool runsFromPage2 = InPage2(init) || (init == 0 && text != 0);
  return runsFromPage2 ? Page2 : Page1;
}

void AddHeader(ContainerImage& image, Bytes bytes, std::size_t offset, uint16_t address) {
  image.header.push_back({address, static_cast<uint16_t>(address + 1), "AB"});
  for (const HeaderWord& word : HeaderWords) {
    const auto first = static_cast<uint16_t>(address + word.offset);
    image.header.push_back(
        {first, static_cast<uint16_t>(first + 1), std::string(word.name), true});
    const uint16_t value = WordAt(bytes, offset + word.offset);
    if (value == 0) continue;
    if (word.isEntry) {
      image.entries.push_back(value);
    } else {
      image.notes.push_back("TEXT points at a BASIC program at " + HexWord(value) +
                            ", which is not code");
    }
  }
  image.header.push_back(
      {static_cast<uint16_t>(address + 10), static_cast<uint16_t>(address + 15), "RESERVED"});
}

}  // namespace

ContainerResult ReadMsxRom(Bytes bytes) {
  const std::size_t size = bytes.size();
  if (size != 8 * KiB && size != 16 * KiB && size != 32 * KiB && size != 48 * KiB) {
    return Refusal("not an MSX cartridge: " + std::to_string(size) +
                   " bytes, where a cartridge without a mapper has 8, 16, 32 or 48 KiB");
  }
  const bool small = size <= 16 * KiB;
  if (small && !HasHeaderAt(bytes, 0)) return Refusal("not an MSX cartridge: no AB at the start");
  const uint16_t address = small ? SmallRomAddress(bytes) : size == 32 * KiB ? Page1 : 0x0000;

  ContainerImage image;
  image.segments.push_back({address, {bytes.begin(), bytes.end()}});
  for (const uint16_t page : {Page1, Page2}) {
    if (page < address) continue;
    const std::size_t offset = page - address;
    if (HasHeaderAt(bytes, offset)) AddHeader(image, bytes, offset, page);
  }
  if (image.header.empty()) return Refusal("not an MSX cartridge: no AB at $4000 or $8000");
  return image;
}

}  // namespace formats_detail
