// The state files of the desktop program, in the user's state folder.
#include <cstdlib>

#include "platform/platform.h"
#include "platform/state_folder.h"

namespace {

std::string StateFolder() {
  return StateFolderOf(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

}  // namespace

bool WriteStateFile(std::string_view name, std::string_view bytes) {
  return WriteFileInFolder(StateFolder(), name, bytes);
}

std::optional<std::string> ReadStateFile(std::string_view name) {
  return ReadFileInFolder(StateFolder(), name);
}

void RemoveStateFile(std::string_view name) { RemoveFileInFolder(StateFolder(), name); }
