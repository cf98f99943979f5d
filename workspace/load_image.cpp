#include <string>

#include "platform/platform.h"
#include "workspace/file_messages.h"
#include "workspace/workspace.h"

namespace {

constexpr int PipeQuietLimitMs = 2000;

std::string_view FirstDroppedName(std::string_view droppedNames) {
  return droppedNames.substr(0, droppedNames.find('\n'));
}

}  // namespace

void OpenImage(Desktop& desktop) {
  const std::string path = OpenFileRequester("Please choose file to load", desktop.lastDirectory,
                                             "All files (*.*)|*.*", 0);
  if (path.empty()) return;
  LoadImage(desktop, path);
}

void DropImage(Desktop& desktop, std::string_view droppedNames) {
  LoadImage(desktop, FirstDroppedName(droppedNames));
  ListAfresh(desktop);
}

void LoadImage(Desktop& desktop, std::string_view path) {
  ForgetUndoHistory(desktop);
  Session& session = desktop.session;
  ReportLoad(TakeImage(session, path, ReadImage(path, session.start)), path);
}

// A pipe or a device is read up to the room in memory, and given up when it stays silent: a
// pipe without a writer must not hold the window.
FileStart ReadImage(std::string_view path, int32_t start) {
  return ReadFileStart(path, MemoryRoomFrom(start), PipeQuietLimitMs, ReadDigest::Sha256);
}
