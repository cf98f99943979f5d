// An MSX BLOAD file (what BSAVE writes to disk): the byte $FE, then the start, end and execute
// addresses as little-endian words, then the bytes from start to end inclusive. Disk files are
// often longer than their bytes (a copy from tape or an old DOS rounds them up), so bytes after
// the end are left out with a note.
#include "formats/readers.h"

namespace formats_detail {

namespace {
constexpr std::size_t HeaderSize = 7;
}  // namespace

ContainerResult ReadBload(Bytes bytes) {
  if (bytes.empty() || bytes[0] != 0xFE) {
    return Refusal("not an MSX BLOAD file: no $FE at the start");
  }
  if (bytes.size() < HeaderSize) {
    return Refusal("truncated BLOAD file: the header needs 7 bytes, the file has " +
                   std::to_string(bytes.size()));
  }
  const uint16_t start = WordAt(bytes, 1);
  const uint16_t end = WordAt(bytes, 3);
  const uint16_t execute = WordAt(bytes, 5);
  if (end < start) {
    return Refusal("not an MSX BLOAD file: its end " + HexWord(end) + " lies before its start " +
                   HexWord(start));
  }
  const std::size_t count = std::size_t{end} - start + 1;
  const Bytes body = bytes.subspan(HeaderSize);
  if (body.size() < count) {
    return Refusal("truncated BLOAD file: " + HexWord(start) + "-" + HexWord(end) + " needs " +
                   std::to_string(count) + " bytes, the file has " + std::to_string(body.size()));
  }
  ContainerImage image;
  image.segments.push_back({start, {body.begin(), body.begin() + static_cast<long>(count)}});
  image.entries.push_back(execute);
  if (body.size() > count) {
    image.notes.push_back(std::to_string(body.size() - count) +
                          " bytes after the end are not loaded");
  }
  return image;
}

}  // namespace formats_detail
