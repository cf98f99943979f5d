// The headless listing: lines held in memory, no window to serve.
#include "platform/line_store.h"
#include "platform/platform.h"

namespace {
LineStore Lines;
int Selected = -1;
}  // namespace

int ListingCount() { return Lines.Count(); }
std::string_view ListingLine(int index) { return Lines.Line(index); }
void ListingReplace(int index, std::string_view text) { Lines.Replace(index, text); }
void ListingAppend(std::string_view text) { Lines.Append(text); }
char* ListingLineSpace(std::size_t room) { return Lines.Space(room); }
void ListingAppendWritten(std::size_t length) { Lines.AppendWritten(length); }
int ListingSelected() { return Selected; }
void ListingSelect(int index) { Selected = index; }
void ListingSelectCentred(int index) { Selected = index; }

void ListingClear() {
  Lines.Clear();
  Selected = -1;
}

void PollEvents() {}
