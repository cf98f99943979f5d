/*
 * Derives line ends, the name-to-item step and the start values from the desktop's listing rows
 * and session.
 */
#include "workspace/desktop.h"

#include <algorithm>

uint32_t EndOfLine(const Desktop& desktop, std::size_t index) {
  const std::vector<ListingRow>& rows = desktop.rows;
  // Any line but the last ends where the next line starts.
  if (index + 1 < rows.size()) return rows[index + 1].address;
  // The last line reaches the end of the loaded bytes, and at least one byte past its own address.
  // For a last row at $FFFF, that gives 65536.
  return static_cast<uint32_t>(std::max(rows[index].address + 1, desktop.session.load.end));
}

void ResetDesktop(Desktop& desktop, const std::string& currentDirectory) {
  desktop.session = Session{};
  desktop.rows.clear();
  desktop.traceRegions.clear();
  desktop.lastFindText.clear();
  desktop.lastBytePattern.clear();
  desktop.lastByteMatch.reset();
  desktop.findingBytes = false;
  desktop.backward.clear();
  desktop.forward.clear();
  desktop.keepComments = false;
  desktop.showNames = true;
  desktop.references.reset();
  desktop.pictured = false;
  desktop.memoryMapShown = false;
  desktop.history = UndoHistory{};
  desktop.keptWork = KeptWork{};
  desktop.resizableWindow = false;
  desktop.lastDirectory = currentDirectory;
  std::string& folder = desktop.lastDirectory;
  // A separator is added to a folder without one, so a file name can be appended directly.
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
}

int ItemLineOf(const Desktop& desktop, int index) {
  const int count = static_cast<int>(desktop.rows.size());
  while (index + 1 < count && desktop.rows[index].label) ++index;
  return index;
}
