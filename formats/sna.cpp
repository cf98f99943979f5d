// A ZX Spectrum 48K snapshot (.sna): a 27-byte header of registers, then the 48 KiB of RAM from
// $4000. The header has no PC: the machine that saved the snapshot pushed it, so it is the word
// on top of the stack, at the SP of the header, inside the saved RAM.
#include "formats/readers.h"

namespace formats_detail {

namespace {

constexpr std::size_t HeaderSize = 27;
constexpr std::size_t RamSize = 0xC000;
constexpr uint16_t RamStart = 0x4000;
constexpr std::size_t SpOffset = 23;
// A 128K snapshot is the 48K one with 4 more bytes and the other five banks behind it (or six,
// when the paged-in bank is one of 2 and 5 and so saved twice).
constexpr std::size_t Sizes128K[] = {131103, 147487};

}  // namespace

ContainerResult ReadSna(Bytes bytes) {
  const std::size_t size = bytes.size();
  for (const std::size_t size128K : Sizes128K) {
    if (size == size128K) return Refusal("a ZX Spectrum 128K snapshot: only 48K ones are read");
  }
  if (size < HeaderSize + RamSize) {
    return Refusal("truncated .sna snapshot: " + std::to_string(size) + " bytes of " +
                   std::to_string(HeaderSize + RamSize));
  }
  if (size > HeaderSize + RamSize) {
    return Refusal("not a 48K .sna snapshot: " + std::to_string(size) + " bytes, not " +
                   std::to_string(HeaderSize + RamSize));
  }
  ContainerImage image;
  image.segments.push_back({RamStart, {bytes.begin() + HeaderSize, bytes.end()}});
  const uint16_t sp = WordAt(bytes, SpOffset);
  if (sp >= RamStart && sp != 0xFFFF) {
    image.entries.push_back(WordAt(bytes, HeaderSize + (sp - RamStart)));
    image.header.push_back({sp, static_cast<uint16_t>(sp + 1), "PC", true});
  } else {
    image.notes.push_back("the stack pointer " + HexWord(sp) +
                          " is not in the RAM, so the PC is not known");
  }
  return image;
}

}  // namespace formats_detail
