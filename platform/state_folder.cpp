/*
 * Finds the user's state folder from the environment and writes, reads and removes whole files in
 * it by name. Every call first checks for an empty folder, which means neither variable was
 * usable. In that case writing fails, reading gives nothing and removing does nothing.
 */
#include "platform/state_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Far more than the work on 64 KiB of memory and the file it came in take.
constexpr std::size_t StateFileRoom = std::size_t{1} << 30;

// Joins with a single slash and does not check the name.
std::string PathIn(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name);
}

}  // namespace

std::string StateFolderOf(const char* xdgStateHome, const char* home) {
  // A relative XDG_STATE_HOME is ignored, and HOME is used instead.
  if (xdgStateHome != nullptr && xdgStateHome[0] == '/') {
    return std::string(xdgStateHome) + "/quorvane";
  }
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state/quorvane";
  return "";
}

bool WriteFileInFolder(const std::string& folder, std::string_view name, std::string_view bytes) {
  if (folder.empty()) return false;
  std::error_code ignored;
  // An error here is ignored. A folder that could not be made shows up as a failed write.
  fs::create_directories(folder, ignored);
  int error = 0;
  const WriteOutcome outcome = ReplaceFileWith(
      PathIn(folder, name), [&](const ByteWriter& write) { return write(bytes); }, error);
  return outcome == WriteOutcome::Written;
}

std::optional<std::string> ReadFileInFolder(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::nullopt;
  const FileStart file = ReadFileStart(PathIn(folder, name), StateFileRoom, WaitWithoutLimit);
  // A file larger than StateFileRoom is treated as missing rather than returned in part.
  if (file.outcome != ReadOutcome::Read || file.size > file.bytes.size()) return std::nullopt;
  return std::string(file.bytes.begin(), file.bytes.end());
}

void RemoveFileInFolder(const std::string& folder, std::string_view name) {
  if (folder.empty()) return;
  std::error_code ignored;
  // Removing a file that does not exist is no error.
  fs::remove(PathIn(folder, name), ignored);
}
