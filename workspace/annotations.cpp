#include <string>

#include "platform/platform.h"
#include "workspace/line_address.h"
#include "workspace/settings.h"
#include "workspace/workspace.h"

void MarkSelectedLine(uint8_t mark) {
  const int selected = ListingSelected();
  if (selected < 0) return;
  Image.marks[LineAddress(ListingLine(selected))] = mark;
}

void ClearMarks() { Image.ClearMarks(); }

// The comment is whatever follows the line's first ";", even when that ";" came from the
// listing itself (the byte column of one layout, the character shown by a DEFB line).
void EditComment() {
  const int selected = ListingSelected();
  if (selected < 0) return;
  const std::string line(ListingLine(selected));
  const std::size_t semicolon = line.find(';');
  const std::string code = line.substr(0, semicolon);
  const std::string comment = semicolon == std::string::npos ? "" : line.substr(semicolon + 1);
  const std::string answer = InputBox("Comment", "Make your comment:", comment);
  // An empty answer counts as a cancel, so a comment can be changed but never removed.
  if (answer.empty()) return;
  ListingReplace(selected, code + ";" + answer);
  Comments[LineAddress(line)] = answer;
}
