#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "workspace/comment_placement.h"
#include "workspace/workspace.h"

namespace {

struct AddressRun {
  uint16_t first;
  uint16_t last;
};

// From the first selected line's item to the end of the last's.
std::optional<AddressRun> SelectedAddresses(const Desktop& desktop) {
  const LineRun lines = ListingSelectedLines();
  if (lines.first < 0) return std::nullopt;
  const uint32_t behind = EndOfLine(desktop, static_cast<std::size_t>(lines.last));
  return AddressRun{desktop.rows[lines.first].address,
                    static_cast<uint16_t>(std::min<uint32_t>(behind, MemorySize) - 1)};
}

bool SeveralLinesSelected() {
  const LineRun lines = ListingSelectedLines();
  return lines.last > lines.first;
}

}  // namespace

// One line takes the mark at its address alone, as it always has: a word mark on an
// instruction line lists a word there and the instruction's other bytes as they come.
void MarkSelectedLine(Desktop& desktop, Mark mark) {
  const int selected = ListingSelected();
  if (selected < 0) return;
  RecordUndoStep(desktop);
  if (SeveralLinesSelected()) {
    desktop.pictured = true;
    const AddressRun run = *SelectedAddresses(desktop);
    return MarkAddresses(desktop.session, run.first, run.last, mark);
  }
  const uint16_t address = desktop.rows[selected].address;
  MarkAddresses(desktop.session, address, address, mark);
}

void MarkSelectedAsText(Desktop& desktop) {
  const std::optional<AddressRun> run = SelectedAddresses(desktop);
  if (!run) return;
  desktop.pictured = true;
  RecordUndoStep(desktop);
  MarkText(desktop.session, run->first, run->last);
}

// Several lines are in sight, and so is what the command will do to them; all marks at once
// are asked for first.
void ClearSelectedMarks(Desktop& desktop) {
  if (SeveralLinesSelected()) {
    const AddressRun run = *SelectedAddresses(desktop);
    RecordUndoStep(desktop);
    return ClearMarksIn(desktop.session, run.first, run.last);
  }
  if (!AskYesNo("Clear marks", "Forget every mark, entry point and call argument rule?")) return;
  RecordUndoStep(desktop);
  ClearMarks(desktop.session);
}

// Several lines: each becomes an entry point, unless all of them are, when none stays one.
void ToggleEntryPoint(Desktop& desktop) {
  const LineRun lines = ListingSelectedLines();
  if (lines.first < 0) return;
  desktop.pictured = true;
  RecordUndoStep(desktop);
  std::vector<uint16_t>& entries = desktop.session.entries;
  const auto isEntry = [&](int line) {
    return std::ranges::find(entries, desktop.rows[line].address) != entries.end();
  };
  bool allEntries = true;
  for (int line = lines.first; line <= lines.last; ++line) allEntries = allEntries && isEntry(line);
  for (int line = lines.first; line <= lines.last; ++line) {
    if (allEntries || !isEntry(line)) ToggleEntryPoint(desktop.session, desktop.rows[line].address);
  }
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
  RecordUndoStep(desktop);
  SetLineComment(desktop, selected, answer);
}
