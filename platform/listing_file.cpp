// Writing the listing on screen to a file or stream: what Save writes. Kept apart from the file
// access, which the batch tool uses without a listing.
#include <string>

#include "platform/platform.h"

namespace {

// Lines go out in large pieces: a whole 64 KiB image lists to megabytes, in tens of thousands
// of lines.
template <typename Sink>
bool WriteListingPieces(Sink sink) {
  constexpr std::size_t PieceSize = 1 << 16;
  std::string piece;
  piece.reserve(2 * PieceSize);
  for (int index = 0; index < ListingCount(); ++index) {
    piece += ListingLine(index);
    piece += "\r\n";
    if (piece.size() < PieceSize && index + 1 < ListingCount()) continue;
    if (!sink(std::string_view(piece))) return false;
    piece.clear();
  }
  return true;
}

}  // namespace

WriteOutcome WriteListingFile(std::string_view path, int& error) {
  return ReplaceFileWith(path, [](const ByteWriter& write) { return WriteListingPieces(write); },
                         error);
}
