#include "workspace/desktop.h"

void ResetDesktop(Desktop& desktop, const std::string& currentDirectory) {
  desktop.session = Session{};
  desktop.rows.clear();
  desktop.traceRegions.clear();
  desktop.lastFindText.clear();
  desktop.backward.clear();
  desktop.forward.clear();
  desktop.keepComments = false;
  desktop.showNames = true;
  desktop.references.reset();
  desktop.lastDirectory = currentDirectory;
  std::string& folder = desktop.lastDirectory;
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
}

int ItemLineOf(const Desktop& desktop, int index) {
  const int count = static_cast<int>(desktop.rows.size());
  while (index + 1 < count && desktop.rows[index].label) ++index;
  return index;
}
