// What the readers of the formats share: the reader of each format, little-endian words, and
// the record of which addresses are loaded.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/hex_text.h"
#include "formats/container.h"

namespace formats_detail {

using Bytes = std::span<const uint8_t>;

ContainerResult ReadRaw(Bytes bytes, uint16_t address);
ContainerResult ReadMsxRom(Bytes bytes);
ContainerResult ReadBload(Bytes bytes);
ContainerResult ReadCom(Bytes bytes);
ContainerResult ReadSna(Bytes bytes);
ContainerResult ReadZ80(Bytes bytes);
ContainerResult ReadTap(Bytes bytes);
ContainerResult ReadHex(Bytes bytes);

// The checks that DetectContainer makes of the content, shared with the readers they mirror.
bool LooksLikeTap(Bytes bytes);
bool LooksLikeHex(Bytes bytes);

inline uint16_t WordAt(Bytes bytes, std::size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline ContainerError Refusal(std::string message) { return ContainerError{std::move(message)}; }

// Which of the 64 KiB a file has loaded so far: a format that places its pieces itself (a tape's
// blocks, a HEX file's records) may not put two pieces on one byte or run past the top.
class LoadedAddresses {
 public:
  // Empty when the count bytes from address may be loaded (and are then taken); otherwise why
  // they may not.
  std::optional<std::string> Take(uint32_t address, std::size_t count) {
    if (address + count > 0x10000) {
      return "the bytes from " + HexWord(static_cast<int>(address)) + " pass $FFFF";
    }
    for (std::size_t offset = 0; offset < count; ++offset) {
      if (loaded_[address + offset]) {
        return HexWord(static_cast<int>(address + offset)) + " is loaded twice";
      }
    }
    for (std::size_t offset = 0; offset < count; ++offset) loaded_[address + offset] = true;
    return std::nullopt;
  }

 private:
  std::bitset<0x10000> loaded_;
};

}  // namespace formats_detail
