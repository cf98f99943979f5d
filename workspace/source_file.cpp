#include "workspace/source_file.h"

bool WriteSource(std::FILE* file, const MemoryImage& image, int32_t start, int32_t end,
                 const ExportOptions& options) {
  bool written = true;
  ExportSource(image, start, end, options, [&](std::string_view line) {
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) written = false;
    if (std::fputs("\r\n", file) < 0) written = false;
  });
  return std::fflush(file) == 0 && written;
}
