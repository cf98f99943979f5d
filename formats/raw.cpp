// Plain bytes, loaded where the caller says, as far as memory reaches: the rest of a longer file
// is left out, as the desktop's loader has always done.
#include <algorithm>

#include "formats/readers.h"

namespace formats_detail {

ContainerResult ReadRaw(Bytes bytes, uint16_t address) {
  const std::size_t room = 0x10000 - address;
  ContainerImage image;
  const Bytes loaded = bytes.first(std::min(room, bytes.size()));
  if (!loaded.empty()) image.segments.push_back({address, {loaded.begin(), loaded.end()}});
  if (bytes.size() > room) {
    image.notes.push_back(std::to_string(bytes.size() - room) + " bytes past $FFFF are not loaded");
  }
  return image;
}

}  // namespace formats_detail
