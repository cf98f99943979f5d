// Helpers that tests of several subsystems share: the listing as a list of texts, and a fresh
// temporary folder for real files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

inline std::vector<std::string> ListingLines() {
  std::vector<std::string> lines;
  for (int index = 0; index < ListingCount(); ++index) lines.emplace_back(ListingLine(index));
  return lines;
}

// A new, empty folder in the system's temporary folder, named after prefix; an empty path when
// none could be made.
inline std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}
