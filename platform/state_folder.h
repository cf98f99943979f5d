// The user's state folder on disk, where the desktop program keeps its state files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// $XDG_STATE_HOME/quorvane when that is an absolute path, else $HOME/.local/state/quorvane;
// "" when neither is set.
std::string StateFolderOf(const char* xdgStateHome, const char* home);

// The file name in folder, replaced whole; the folder is made when missing. False when it could
// not be written.
bool WriteFileInFolder(const std::string& folder, std::string_view name, std::string_view bytes);
std::optional<std::string> ReadFileInFolder(const std::string& folder, std::string_view name);
void RemoveFileInFolder(const std::string& folder, std::string_view name);
