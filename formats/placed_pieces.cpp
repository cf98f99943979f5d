/*
 * Tracks the 64 KiB as pieces fill it: Place first checks a whole piece, then writes it and
 * records its number per byte, and Segments turns runs of recorded bytes into segments.
 */
#include "formats/readers.h"

namespace formats_detail {

std::optional<std::string> PlacedPieces::Place(uint32_t address, Bytes bytes, int piece) {
  // The sum is taken wide, so a piece from $FFF0 of 32 bytes gives $10010 and is refused.
  if (address + bytes.size() > MemorySize) {
    return "the bytes from " + HexWord(static_cast<int>(address)) + " pass $FFFF";
  }
  for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
    const std::size_t at = address + offset;
    if (placedBy_[at] != 0 && memory_[at] != bytes[offset]) {
      return HexWord(static_cast<int>(at)) + " is loaded again, with " +
             std::string(HexByte(bytes[offset])) + " where " + std::string(kind_) + " " +
             std::to_string(placedBy_[at]) + " loaded " + std::string(HexByte(memory_[at]));
    }
  }
  // Writing only after every byte has passed leaves memory unchanged when a piece is refused.
  for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
    const std::size_t at = address + offset;
    memory_[at] = bytes[offset];
    placedBy_[at] = piece;
  }
  return std::nullopt;
}

std::vector<Segment> PlacedPieces::Segments() const {
  std::vector<Segment> segments;
  for (std::size_t at = 0; at < MemorySize;) {
    if (placedBy_[at] == 0) {
      ++at;
      continue;
    }
    // Touching pieces join, since the run only looks at whether a byte is loaded, not by which
    // piece.
    const std::size_t first = at;
    while (at < MemorySize && placedBy_[at] != 0) ++at;
    segments.push_back(
        {static_cast<uint16_t>(first),
         {memory_.begin() + static_cast<long>(first), memory_.begin() + static_cast<long>(at)}});
  }
  return segments;
}

}  // namespace formats_detail
