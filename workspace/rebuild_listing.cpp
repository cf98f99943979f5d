#include <algorithm>

#include "engine/range_driver.h"
#include "platform/platform.h"
#include "workspace/settings.h"
#include "workspace/workspace.h"

namespace {

// The window's listing, served once before every line so that it paints and scrolls during a
// long run; each new line is selected, so the list follows the run.
class WindowListingSink final : public LineSink {
 public:
  char* LineSpace(std::size_t room) override {
    PollEvents();
    return ListingLineSpace(room);
  }
  void AddLine(std::size_t length) override {
    ListingAppendWritten(length);
    ListingSelect(ListingCount() - 1);
  }
};

}  // namespace

// The range ends where the last load's bytes end, so a program loaded high is listed in full
// and a whole 64 KiB image is listed through $FFFF. It is taken as it stands, cut where memory
// ends: a start or an end past $FFFF read in 16 bits would list bytes that no load put there.
// Escape held down stops the run after an item.
void RebuildListing() {
  if (LoadResult < 0) return;  // nothing read: keep the user's listing and its comments
  ListingClear();
  Comments.clear();
  if (StartAddress < 0 || StartAddress > 0xFFFF || StartAddress >= LoadEnd) return;
  WindowListingSink sink;
  DisassembleRange(Image, ListingFormat, StartAddress, std::min(LoadEnd, RangeThroughTopOfMemory),
                   sink, EscapeDown);
}
