// The headless listing: lines held in memory, no window to serve.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/memory_image.h"
#include "platform/line_store.h"
#include "platform/platform.h"

namespace {
LineStore Lines;
int Selected = -1;
int Anchor = -1;  // the other end of the selected run; Selected itself for one line
LineTips Tips;
std::vector<LineKind> Kinds;

// A run that went round memory past $FFFF would list until memory runs out; these bounds stop
// the process at once, loudly, instead. One run lists at most 65,536 lines, one an address,
// and the batch tool makes one run; tests may list several runs into one listing, but none
// comes near these bounds. A line asks for room in proportion to its bytes as well as its
// text, and a run decodes each address once, so one run asks for a few megabytes: counting the
// room as well stops a runaway whose items are long prefix chains after a few thousand lines
// rather than a million.
constexpr int MostLines = 16 * MemorySize;
constexpr std::size_t MostRoom = std::size_t{1} << 30;
std::size_t RoomAsked = 0;  // since the listing was last cleared

void CheckForRunaway(std::size_t room) {
  RoomAsked += room;
  if (Lines.Count() < MostLines && RoomAsked < MostRoom) return;
  std::fprintf(stderr,
               "headless listing: %d lines and %zu bytes of room asked for, more than any run "
               "needs; stopped\n",
               Lines.Count(), RoomAsked);
  std::abort();
}
}  // namespace

int ListingCount() { return Lines.Count(); }
std::string_view ListingLine(int index) { return Lines.Line(index); }
void ListingReplace(int index, std::string_view text) { Lines.Replace(index, text); }
void ListingAppend(std::string_view text) {
  CheckForRunaway(text.size());
  Lines.Append(text);
}
char* ListingLineSpace(std::size_t room) {
  CheckForRunaway(room);
  return Lines.Space(room);
}
void ListingAppendWritten(std::size_t length) { Lines.AppendWritten(length); }
int ListingSelected() { return Selected; }
void ListingSelect(int index) { Selected = Anchor = index; }
void ListingSelectCentred(int index) { Selected = Anchor = index; }

LineRun ListingSelectedLines() {
  if (Selected < 0) return {};
  return {std::min(Anchor, Selected), std::max(Anchor, Selected)};
}

void ListingSelectLines(int anchor, int current) {
  Anchor = anchor;
  Selected = current;
}

void ListingSetKinds(std::vector<LineKind> kinds) { Kinds = std::move(kinds); }
LineKind ListingKind(int index) {
  return static_cast<std::size_t>(index) < Kinds.size() ? Kinds[index] : LineKind::Code;
}

void ListingClear() {
  Lines.Clear();
  Selected = Anchor = -1;
  Tips = {};
  Kinds.clear();
  RoomAsked = 0;
}

void ListingSetTips(LineTips tips) { Tips = std::move(tips); }
std::string ListingTip(int index) { return Tips ? Tips(index) : ""; }

void PollEvents() {}
