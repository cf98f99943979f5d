#include <string>

#include "platform/platform.h"
#include "workspace/comment_placement.h"
#include "workspace/workspace.h"

void MarkSelectedLine(Desktop& desktop, Mark mark) {
  const int selected = ListingSelected();
  if (selected < 0) return;
  const uint16_t address = desktop.rows[selected].address;
  MarkAddresses(desktop.session, address, address, mark);
}

// The comment is kept by the line's address too, for the export.
void SetLineComment(Desktop& desktop, int lineIndex, std::string_view comment) {
  const int index = ItemLineOf(desktop, lineIndex);
  ListingReplace(index, CommentedLine(ListingLine(index), comment));
  desktop.session.comments[desktop.rows[index].address] = comment;
}

// The comment is whatever follows the line's first ";", even when that ";" came from the
// listing itself (the byte column of one layout, the character shown by a DEFB line).
void EditComment(Desktop& desktop) {
  if (ListingSelected() < 0) return;
  const int selected = ItemLineOf(desktop, ListingSelected());
  const std::string line(ListingLine(selected));
  const std::size_t semicolon = line.find(';');
  const std::string comment = semicolon == std::string::npos ? "" : line.substr(semicolon + 1);
  const std::string answer = InputBox("Comment", "Make your comment:", comment);
  // An empty answer counts as a cancel, so a comment can be changed but never removed.
  if (answer.empty()) return;
  SetLineComment(desktop, selected, answer);
}
