/*
 * Maps each container format to its name and reader through one table, and serves both name
 * lookups from it. ReadContainer sends raw bytes to ReadRaw with the caller's load address and
 * every other format to its table reader. A refusal comes back untouched. A read image is stamped
 * with its format, its segments are sorted by address, and its entries are pruned.
 */
#include "formats/container.h"

#include <algorithm>
#include <array>

#include "formats/readers.h"

namespace {

using namespace formats_detail;

struct FormatRow {
  Container format;
  std::string_view name;
  ContainerResult (*read)(Bytes bytes);
};

// Raw has no reader of its own here: only it needs the caller's load address.
constexpr std::array<FormatRow, 8> FormatTable = {{
    {Container::Raw, "raw", nullptr},
    {Container::MsxRom, "msx-rom", ReadMsxRom},
    {Container::Bload, "bload", ReadBload},
    {Container::Com, "com", ReadCom},
    {Container::Sna, "sna", ReadSna},
    {Container::Z80, "z80", ReadZ80},
    {Container::Tap, "tap", ReadTap},
    {Container::Hex, "hex", ReadHex},
}};

const FormatRow& RowOf(Container format) {
  // Each of the eight Container values has a row, so the search always finds one; the raw row's
  // null reader is never called, because ReadContainer sends raw to ReadRaw.
  return *std::find_if(FormatTable.begin(), FormatTable.end(),
                       [format](const FormatRow& row) { return row.format == format; });
}

bool Loads(const ContainerImage& image, uint16_t address) {
  return std::any_of(image.segments.begin(), image.segments.end(), [address](const Segment& s) {
    // Subtracting instead of adding keeps the test inside 16 bits: a segment at $FF00 of 256 bytes
    // holds $FFFF, since 255 < 256, where $FF00 + 256 would need $10000.
    return address >= s.address && std::size_t{address} - s.address < s.bytes.size();
  });
}

// A trace from an entry where no byte was loaded would read zeros as code, so such an entry is
// only named in a note.
void KeepLoadedEntries(ContainerImage& image) {
  std::vector<uint16_t> kept;
  for (const uint16_t entry : image.entries) {
    // A repeated entry is dropped silently and its first place kept, so the order of the rest
    // stands.
    if (std::find(kept.begin(), kept.end(), entry) != kept.end()) continue;
    if (Loads(image, entry)) {
      kept.push_back(entry);
    } else {
      image.notes.push_back("the entry " + HexWord(entry) +
                            " lies outside the loaded bytes and is left out");
    }
  }
  image.entries = std::move(kept);
}

}  // namespace

std::string_view ContainerName(Container format) { return RowOf(format).name; }

std::optional<Container> ContainerByName(std::string_view name) {
  for (const FormatRow& row : FormatTable) {
    if (row.name == name) return row.format;
  }
  return std::nullopt;
}

ContainerResult ReadContainer(Container format, std::span<const uint8_t> bytes,
                              uint16_t rawAddress) {
  ContainerResult result =
      format == Container::Raw ? ReadRaw(bytes, rawAddress) : RowOf(format).read(bytes);
  if (auto* image = std::get_if<ContainerImage>(&result)) {
    image->format = format;
    // This sort is what makes segments come out in address order, whatever order a reader pushed
    // them in.
    std::sort(image->segments.begin(), image->segments.end(),
              [](const Segment& a, const Segment& b) { return a.address < b.address; });
    KeepLoadedEntries(*image);
  }
  return result;
}
