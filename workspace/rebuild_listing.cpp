#include <optional>
#include <string>

#include "engine/memory_image.h"
#include "engine/range_driver.h"
#include "platform/platform.h"
#include "workspace/comment_placement.h"
#include "workspace/line_address.h"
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

// A comment whose address no longer starts a line shows on the line before it, marked as
// moved; it stays in Comments under its own address.
void PlaceComments() {
  if (Comments.empty()) return;
  const int count = ListingCount();
  for (int index = 0; index < count; ++index) {
    const int32_t next = index + 1 < count ? LineAddress(ListingLine(index + 1)) : MemorySize;
    const std::string comment =
        PlacedComment(Comments, LineAddress(ListingLine(index)), next, index == 0);
    if (!comment.empty()) ListingReplace(index, CommentedLine(ListingLine(index), comment));
  }
}

// The range ends where the last load's bytes end, so a program loaded high is listed in full
// and a whole 64 KiB image is listed through $FFFF. It is taken as it stands, cut where memory
// ends: a start or an end past $FFFF read in 16 bits would list bytes that no load put there.
// Escape held down stops the run after an item.
void ListLoadedImage() {
  ListingClear();
  const std::optional<ListedSpan> span = SpanToList(StartAddress, LoadEnd);
  if (!span) return;
  WindowListingSink sink;
  DisassembleRange(Image, ListingFormat, span->start, span->end, sink, EscapeDown);
}

}  // namespace

void RebuildListing() {
  if (LoadResult < 0) return;  // nothing read: keep the user's listing and its comments
  if (!KeepComments) Comments.clear();
  RebuildListingWithComments();
}

void RebuildListingWithComments() {
  if (LoadResult < 0) return;
  ListLoadedImage();
  PlaceComments();
}
