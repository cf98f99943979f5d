#include <string>
#include <vector>

#include "platform/platform.h"
#include "workspace/image_file.h"
#include "workspace/settings.h"
#include "workspace/workspace.h"

namespace {

constexpr std::string_view LoadTitle = "Load file";

std::string_view FirstDroppedName(std::string_view droppedNames) {
  return droppedNames.substr(0, droppedNames.find('\n'));
}

}  // namespace

void OpenImage() {
  const std::string path =
      OpenFileRequester("Please choose file to load", LastDirectory, "All files (*.*)|*.*", 0);
  if (path.empty()) return;
  LoadImage(path);
}

void DropImage(std::string_view droppedNames) {
  LoadImage(FirstDroppedName(droppedNames));
  RebuildListing();
}

// The size of the whole file goes into LoadResult even when only its start fits into memory;
// the listing ends where the stored bytes end.
void LoadImage(std::string_view path) {
  const ImageFileLoad load = ReadImageFile(path, StartAddress, Image);
  LoadResult = load.readFailed ? LoadNone : load.size;
  LoadEnd = load.stored.end;
  if (load.readFailed) ShowMessage(LoadTitle, "Open error:" + std::string(path));
  // A byte stored at $FFFF ends the load with this message even when it was the file's last.
  if (load.size > 0 && load.stored.endOfMemory) ShowMessage(LoadTitle, "End of memory");
}
