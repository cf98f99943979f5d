#include "workspace/desktop.h"

void ResetDesktop(Desktop& desktop, const std::string& currentDirectory) {
  desktop.session = Session{};
  desktop.rows.clear();
  desktop.traceRegions.clear();
  desktop.lastFindText.clear();
  desktop.backward.clear();
  desktop.forward.clear();
  desktop.keepComments = false;
  desktop.history = UndoHistory{};
  desktop.lastDirectory = currentDirectory;
  std::string& folder = desktop.lastDirectory;
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
}
