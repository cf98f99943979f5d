// Writing the listing on screen to a file or stream: what Save writes. Kept apart from the file
// access, which the batch tool uses without a listing.
#include <string>

#include "platform/platform.h"

// Lines go out in large pieces: a whole 64 KiB image lists to megabytes, in tens of thousands
// of lines.
bool WriteListingTo(std::FILE* file) {
  constexpr std::size_t PieceSize = 1 << 16;
  std::string piece;
  piece.reserve(2 * PieceSize);
  for (int index = 0; index < ListingCount(); ++index) {
    piece += ListingLine(index);
    piece += "\r\n";
    if (piece.size() < PieceSize && index + 1 < ListingCount()) continue;
    if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) return false;
    piece.clear();
  }
  return std::fflush(file) == 0;
}

WriteOutcome WriteListingFile(std::string_view path) { return WriteFileWith(path, WriteListingTo); }
