#include <optional>

#include "engine/listing_names.h"
#include "platform/platform.h"
#include "workspace/session_listing.h"
#include "workspace/workspace.h"

namespace {

// The window's listing, served once before every line so that it paints and scrolls during a
// long run; each new line is selected, so the list follows the run. Each line's row goes with
// it.
class WindowListingSink final : public LineSink {
 public:
  explicit WindowListingSink(std::vector<ListingRow>& rows) : rows_(rows) {}
  char* LineSpace(std::size_t room) override {
    PollEvents();
    return ListingLineSpace(room);
  }
  void AddLine(std::size_t length, const Item& item) override {
    ListingAppendWritten(length);
    rows_.push_back({item.address, IsNameLine(item)});
    ListingSelect(ListingCount() - 1);
  }

 private:
  std::vector<ListingRow>& rows_;
};

}  // namespace

// Comments that go can be brought back with Undo.
void RebuildListing(Desktop& desktop) {
  if (desktop.session.load.result < 0) return;
  if (!desktop.keepComments && !desktop.session.comments.empty()) RecordUndoStep(desktop);
  ListAfresh(desktop);
}

void ListAfresh(Desktop& desktop) {
  // Nothing read: keep the user's listing and its comments.
  if (desktop.session.load.result < 0) return;
  if (!desktop.keepComments) {
    desktop.session.comments.clear();
    NameHeaderFields(desktop.session);
  }
  RebuildListingWithComments(desktop);
}

// Escape held down stops the run after an item.
void RebuildListingWithComments(Desktop& desktop) {
  if (desktop.session.load.result < 0) return;
  ListingClear();
  desktop.rows.clear();
  desktop.traceRegions.clear();
  desktop.references.reset();
  WindowListingSink sink(desktop.rows);
  ListSession(desktop.session, sink, EscapeDown,
              desktop.showNames ? NamesShown::Yes : NamesShown::No);
  ShowPicture(desktop);
}

// The line of the selected item's address is selected again in the new listing.
void RelistInPlace(Desktop& desktop) {
  const int selected = ListingSelected();
  const std::optional<uint16_t> address =
      selected < 0 ? std::nullopt : std::optional<uint16_t>(desktop.rows[selected].address);
  RebuildListingWithComments(desktop);
  if (address) SelectLineOf(desktop, *address);
}
