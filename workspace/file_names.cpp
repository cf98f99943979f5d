/*
 * Finishes typed file names: an extension is added unless it is already there in any case, and the
 * directory part is kept for the next requester.
 */
#include "workspace/file_names.h"

#include <algorithm>

namespace {

char AsciiLower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                              : character;
}

}  // namespace

std::string WithExtension(std::string path, std::string_view extension) {
  // The tail is as long as the extension, or the whole path when that is shorter; "A.ASM" gives
  // ".asm", which matches.
  std::string tail = path.substr(path.size() - std::min(path.size(), extension.size()));
  std::transform(tail.begin(), tail.end(), tail.begin(), AsciiLower);
  if (tail != extension) path += extension;
  return path;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}
