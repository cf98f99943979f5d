// What the readers of the formats share: the reader of each format, little-endian words, and
// the memory that a file fills piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The 64 KiB as a file fills it piece by piece (a tape's blocks, a HEX file's data records), in
// whatever order the file gives them: pieces that touch or overlap in memory make one segment,
// and a piece may load a byte again only with the value it already has.
class PlacedPieces {
 public:
  // kind names a piece in messages: "line", "block".
  explicit PlacedPieces(std::string_view kind) : kind_(kind) {}

  // Empty when bytes may go from address on (and have gone); otherwise why not. Pieces count
  // from 1, as the user counts them.
  std::optional<std::string> Place(uint32_t address, Bytes bytes, int piece);
  // The runs of loaded bytes, in address order.
  std::vector<Segment> Segments() const;

 private:
  static constexpr std::size_t MemorySize = 0x10000;
  std::string_view kind_;
  std::vector<uint8_t> memory_ = std::vector<uint8_t>(MemorySize);
  std::vector<int> placedBy_ = std::vector<int>(MemorySize);  // the last piece on a byte, or 0
};

}  // namespace formats_detail
