#include <algorithm>
#include <climits>
#include <string>

#include "platform/platform.h"
#include "workspace/image_file.h"
#include "workspace/settings.h"
#include "workspace/workspace.h"

namespace {

constexpr std::string_view LoadTitle = "Load file";
constexpr int PipeQuietLimitMs = 2000;

std::string_view FirstDroppedName(std::string_view droppedNames) {
  return droppedNames.substr(0, droppedNames.find('\n'));
}

// What a load that read nothing leaves in LoadResult, and the message it shows ("" for none).
struct FailedLoad {
  int32_t loadResult;
  std::string_view message;
};

FailedLoad FailedLoadOf(ReadOutcome outcome) {
  switch (outcome) {
    case ReadOutcome::Missing: return {LoadNone, ""};
    case ReadOutcome::Folder: return {LoadFolder, ""};
    case ReadOutcome::TimedOut: return {LoadNone, "Read timeout:"};
    case ReadOutcome::Read:
    case ReadOutcome::Refused:
    case ReadOutcome::NotAFile:
    case ReadOutcome::Failed: break;
  }
  return {LoadNone, "Open error:"};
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

void LoadImage(std::string_view path) { TakeImage(path, ReadImage(path, StartAddress)); }

// A pipe or a device is read up to the room in memory, and given up when it stays silent: a
// pipe without a writer must not hold the window.
FileStart ReadImage(std::string_view path, int32_t start) {
  return ReadFileStart(path, MemoryRoomFrom(start), PipeQuietLimitMs, ReadDigest::Sha256);
}

// The size of the whole file goes into LoadResult even when only its start fits into memory;
// the listing ends where the stored bytes end.
void TakeImage(std::string_view path, const FileStart& file) {
  const StoredSpan stored = StoreImageFile(file, StartAddress, Image);
  LoadEnd = stored.end;
  ImagePath = file.outcome == ReadOutcome::Read ? path : "";
  ImageSize = file.size;
  ImageSha256 = file.sha256;
  if (file.outcome != ReadOutcome::Read) {
    const FailedLoad failed = FailedLoadOf(file.outcome);
    LoadResult = failed.loadResult;
    if (!failed.message.empty()) ShowMessage(LoadTitle, std::string(failed.message).append(path));
    return;
  }
  LoadResult = static_cast<int32_t>(std::min<uint64_t>(file.size, INT32_MAX));
  // A byte stored at $FFFF ends the load with this message even when it was the file's last.
  if (LoadResult > 0 && stored.endOfMemory) ShowMessage(LoadTitle, "End of memory");
}
