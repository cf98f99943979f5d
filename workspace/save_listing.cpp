#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "workspace/settings.h"
#include "workspace/workspace.h"

namespace {

constexpr std::string_view SaveTitle = "Save file";
constexpr std::string_view SavePatterns = "Assembler file (*.asm)|*.asm|Listing (*.lst)|*.lst";

char AsciiLower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                              : character;
}

// The extension follows the entry selected in the requester, not the name typed: "prog.lst"
// saved as an assembler file becomes "prog.lst.asm".
std::string WithSelectedExtension(std::string path, int patternIndex) {
  const std::string_view extension = patternIndex == 0 ? ".asm" : ".lst";
  std::string tail = path.substr(path.size() - std::min(path.size(), extension.size()));
  std::transform(tail.begin(), tail.end(), tail.begin(), AsciiLower);
  if (tail != extension) path += extension;
  return path;
}

// Up to and including the last separator; both kinds, as a typed name may hold either.
std::string DirectoryOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

}  // namespace

void SaveListing() {
  if (ListingCount() == 0) {
    ShowMessage(SaveTitle, "Nothing to save!");
    return;
  }
  const std::string chosen =
      SaveFileRequester("Please choose file to save", LastDirectory, SavePatterns, 0);
  if (chosen.empty()) return;
  const std::string path = WithSelectedExtension(chosen, SelectedPatternIndex());
  int error = 0;
  switch (WriteListingFile(path, error)) {
    case WriteOutcome::Written:
      LastDirectory = DirectoryOf(path);
      return;
    case WriteOutcome::CreateError:
      ShowMessage(SaveTitle, "Create error:" + path);
      return;
    case WriteOutcome::NotWritable:
      ShowMessage(SaveTitle, "Write protected:" + path);
      return;
    case WriteOutcome::WriteError:
      ShowMessage(SaveTitle, "Write error:" + path);
      return;
  }
}
