// A ZX Spectrum .z80 snapshot of a 48K machine. Version 1 has a 30-byte header with the PC and
// the 48 KiB of RAM behind it, packed when bit 5 of byte 12 is set and then closed by 00 ED ED
// 00. Versions 2 and 3 put 0 where the PC was and add a header (its length, a word at 30, tells
// the version) with the PC and the hardware mode; the RAM follows as 16 KiB pages, each with its
// packed length and number. The packing writes a run as ED ED count byte, and any ED ED of the
// data that way too, so a lone ED is a plain byte.
#include <array>
#include <algorithm>
#include <map>

#include "formats/readers.h"

namespace formats_detail {

namespace {

constexpr std::size_t Version1HeaderSize = 30;
constexpr std::size_t RamSize = 0xC000;
constexpr std::size_t PageSize = 0x4000;
constexpr uint16_t RamStart = 0x4000;
constexpr std::array<uint8_t, 4> Version1EndMarker = {0x00, 0xED, 0xED, 0x00};
constexpr uint16_t UnpackedPage = 0xFFFF;  // a page's length when it is stored as it is

struct Unpacked {
  std::vector<uint8_t> bytes;
  std::size_t used = 0;  // how much of the packed input made them
  std::optional<std::string> error;
};

// Unpacks input until it ends or want bytes are out.
Unpacked Unpack(Bytes input, std::size_t want) {
  Unpacked result;
  std::vector<uint8_t>& out = result.bytes;
  std::size_t& at = result.used;
  while (at < input.size() && out.size() < want) {
    const bool run = input[at] == 0xED && at + 1 < input.size() && input[at + 1] == 0xED;
    if (!run) {
      out.push_back(input[at++]);
      continue;
    }
    if (at + 4 > input.size()) {
      result.error = "a run of bytes is cut off";
      return result;
    }
    const std::size_t count = input[at + 2];
    if (out.size() + count > want) {
      result.error = "a run of bytes passes the end of the memory";
      return result;
    }
    out.insert(out.end(), count, input[at + 3]);
    at += 4;
  }
  return result;
}

ContainerError Truncated(const std::string& what) {
  return Refusal("truncated .z80 snapshot: " + what);
}

ContainerResult ReadVersion1(Bytes bytes) {
  const uint8_t flags = bytes[12] == 0xFF ? 1 : bytes[12];  // 255 stands for 1 in old files
  const Bytes stored = bytes.subspan(Version1HeaderSize);
  ContainerImage image;
  image.entries.push_back(WordAt(bytes, 6));
  Bytes after;
  if (flags & 0x20) {
    Unpacked ram = Unpack(stored, RamSize);
    if (ram.error) return Refusal("bad .z80 snapshot: " + *ram.error);
    if (ram.bytes.size() < RamSize) {
      return Truncated("the memory ends after " + std::to_string(ram.bytes.size()) + " of " +
                       std::to_string(RamSize) + " bytes");
    }
    image.segments.push_back({RamStart, std::move(ram.bytes)});
    after = stored.subspan(ram.used);
    const bool marked =
        std::equal(after.begin(), after.end(), Version1EndMarker.begin(), Version1EndMarker.end());
    if (marked) after = {};
  } else {
    if (stored.size() < RamSize) {
      return Truncated("the memory ends after " + std::to_string(stored.size()) + " of " +
                       std::to_string(RamSize) + " bytes");
    }
    image.segments.push_back({RamStart, {stored.begin(), stored.begin() + RamSize}});
    after = stored.subspan(RamSize);
  }
  if (!after.empty()) {
    image.notes.push_back(std::to_string(after.size()) + " bytes after the memory are ignored");
  }
  return image;
}

// The hardware modes of versions 2 and 3 that are a 48K Spectrum, and the names of the others
// (the two versions number the machines after the 48K ones differently).
struct HardwareMode {
  uint8_t mode;
  std::string_view version2;
  std::string_view version3;
};

constexpr std::string_view Spectrum48K = "ZX Spectrum 48K";
constexpr std::array<HardwareMode, 17> HardwareModes = {{
    {0, Spectrum48K, Spectrum48K},
    {1, Spectrum48K, Spectrum48K},  // with Interface 1
    {2, "ZX Spectrum 48K with SamRam", "ZX Spectrum 48K with SamRam"},
    {3, "ZX Spectrum 128K", Spectrum48K},  // version 3: with the M.G.T. interface
    {4, "ZX Spectrum 128K", "ZX Spectrum 128K"},
    {5, "", "ZX Spectrum 128K"},
    {6, "", "ZX Spectrum 128K"},
    {7, "ZX Spectrum +3", "ZX Spectrum +3"},
    {8, "ZX Spectrum +3", "ZX Spectrum +3"},
    {9, "Pentagon 128K", "Pentagon 128K"},
    {10, "Scorpion 256K", "Scorpion 256K"},
    {11, "Didaktik Kompakt", "Didaktik Kompakt"},
    {12, "ZX Spectrum +2", "ZX Spectrum +2"},
    {13, "ZX Spectrum +2A", "ZX Spectrum +2A"},
    {14, "Timex TC2048", "Timex TC2048"},
    {15, "Timex TC2068", "Timex TC2068"},
    {128, "Timex TS2068", "Timex TS2068"},
}};

std::string_view MachineOf(uint8_t mode, bool version3) {
  for (const HardwareMode& row : HardwareModes) {
    if (row.mode == mode) return version3 ? row.version3 : row.version2;
  }
  return "";
}

// Where each page of a 48K machine goes; pages 0, 1, 2 and 11 are ROMs that some emulators
// save too.
std::optional<uint16_t> PageAddress(uint8_t page) {
  switch (page) {
    case 8:
      return 0x4000;
    case 4:
      return 0x8000;
    case 5:
      return 0xC000;
    default:
      return std::nullopt;
  }
}

bool IsRomPage(uint8_t page) { return page <= 2 || page == 11; }

ContainerResult ReadPages(Bytes pages, ContainerImage image) {
  std::map<uint8_t, std::vector<uint8_t>> loaded;
  while (!pages.empty()) {
    if (pages.size() < 3) return Truncated("a page's header is cut off");
    const uint16_t length = WordAt(pages, 0);
    const uint8_t page = pages[2];
    const std::size_t stored = length == UnpackedPage ? PageSize : length;
    if (pages.size() - 3 < stored) {
      return Truncated("page " + std::to_string(page) + " needs " + std::to_string(stored) +
                       " bytes, " + std::to_string(pages.size() - 3) + " are left");
    }
    const Bytes data = pages.subspan(3, stored);
    pages = pages.subspan(3 + stored);
    if (IsRomPage(page)) {
      image.notes.push_back("page " + std::to_string(page) + " (a ROM) is not loaded");
      continue;
    }
    if (!PageAddress(page)) {
      return Refusal("bad .z80 snapshot: page " + std::to_string(page) +
                     " is no memory of a 48K Spectrum");
    }
    if (loaded.count(page))
      return Refusal("bad .z80 snapshot: page " + std::to_string(page) + " comes twice");
    Unpacked unpacked = length == UnpackedPage ? Unpacked{{data.begin(), data.end()}, stored, {}}
                                               : Unpack(data, PageSize);
    if (unpacked.error || unpacked.bytes.size() != PageSize || unpacked.used != data.size()) {
      return Refusal("bad .z80 snapshot: page " + std::to_string(page) +
                     " does not unpack to 16384 bytes");
    }
    loaded[page] = std::move(unpacked.bytes);
  }
  for (const uint8_t page : {8, 4, 5}) {
    const auto found = loaded.find(page);
    if (found == loaded.end()) {
      return Truncated("page " + std::to_string(page) + " (" + HexWord(*PageAddress(page)) +
                       ") is missing");
    }
    image.segments.push_back({*PageAddress(page), std::move(found->second)});
  }
  return image;
}

ContainerResult ReadVersion2Or3(Bytes bytes) {
  const uint16_t extraLength = WordAt(bytes, 30);
  if (extraLength != 23 && extraLength != 54 && extraLength != 55) {
    return Refusal("unknown .z80 version: its additional header has " +
                   std::to_string(extraLength) +
                   " bytes, where version 2 has 23 and 3 has 54 or 55");
  }
  const std::size_t headerSize = 32 + std::size_t{extraLength};
  if (bytes.size() < headerSize) {
    return Truncated("the header needs " + std::to_string(headerSize) + " bytes");
  }
  const bool version3 = extraLength != 23;
  const uint8_t mode = bytes[34];
  const bool modified = bytes[37] & 0x80;  // turns a 48K into a 16K, a 128K into a +2
  const std::string_view machine = MachineOf(mode, version3);
  if (machine != Spectrum48K || modified) {
    const std::string name = machine == Spectrum48K ? std::string("ZX Spectrum 16K")
                             : machine.empty()      ? "machine of unknown kind"
                                                    : std::string(machine);
    return Refusal("a .z80 snapshot of a " + name + " (hardware mode " + std::to_string(mode) +
                   (modified ? ", modified" : "") + "): only 48K ones are read");
  }
  ContainerImage image;
  image.entries.push_back(WordAt(bytes, 32));
  return ReadPages(bytes.subspan(headerSize), std::move(image));
}

}  // namespace

ContainerResult ReadZ80(Bytes bytes) {
  if (bytes.size() < Version1HeaderSize + 2) {
    return Truncated("the header needs at least 32 bytes, the file has " +
                     std::to_string(bytes.size()));
  }
  return WordAt(bytes, 6) != 0 ? ReadVersion1(bytes) : ReadVersion2Or3(bytes);
}

}  // namespace formats_detail
