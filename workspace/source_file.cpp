#include "workspace/source_file.h"

#include <string>

// A whole 64 KiB image gives a source of tens of thousands of lines.
bool WriteSource(const ByteWriter& write, const MemoryImage& image,
                 std::span<const ListedSpan> pieces, const ExportOptions& options) {
  constexpr std::size_t PieceSize = 1 << 16;
  std::string piece;
  piece.reserve(2 * PieceSize);
  bool written = true;
  ExportSource(image, pieces, options, [&](std::string_view line) {
    piece += line;
    piece += "\r\n";
    if (piece.size() < PieceSize) return;
    written = written && write(piece);
    piece.clear();
  });
  return written && write(piece);
}
