/*
 * Saves the window's listing to a file the user picks, with the extension of the chosen file type,
 * after refusing an empty listing or a path that RefuseInputFile turns down.
 */
#include <string>

#include "platform/platform.h"
#include "workspace/file_messages.h"
#include "workspace/file_names.h"
#include "workspace/workspace.h"

namespace {

constexpr std::string_view SaveTitle = "Save file";
constexpr std::string_view SavePatterns = "Assembler file (*.asm)|*.asm|Listing (*.lst)|*.lst";

}  // namespace

void SaveListing(Desktop& desktop) {
  if (ListingCount() == 0) {
    ShowMessage(SaveTitle, "Nothing to save!");
    return;
  }
  const std::string chosen =
      SaveFileRequester("Please choose file to save", desktop.lastDirectory, SavePatterns, 0);
  if (chosen.empty()) return;
  // The extension follows the entry selected in the requester, not the name typed.
  const std::string path = WithExtension(chosen, SelectedPatternIndex() == 0 ? ".asm" : ".lst");
  if (RefuseInputFile(desktop.session, SaveTitle, path, WrittenFile::Other)) return;
  int error = 0;
  // The folder is remembered only when the write succeeded.
  if (ReportWrite(SaveTitle, WriteListingFile(path, error), path)) {
    desktop.lastDirectory = DirectoryOf(path);
  }
}
