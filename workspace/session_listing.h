// The listing of a session: the lines of the listed span in the session's layout, with the
// comments on the lines of their addresses (PlacedComment) and, once the session has names and
// they are wanted, the names (NamingLineSink), handed to the caller's sink. The window, Save and
// the batch tool all list through here.
#pragma once

#include <optional>
#include <vector>

#include "engine/listing_names.h"
#include "engine/range_driver.h"
#include "workspace/comment_placement.h"
#include "workspace/named_lines.h"
#include "workspace/session.h"

// Whether a listing shows the session's names, when it has any.
enum class NamesShown : bool { No, Yes };

// After each item the run asks cancelled and ends when it answers true; the lines listed so far
// keep their comments. A template, so that the batch tool's sink and cancel check are called
// directly for each line, which its speed depends on.
// Each listed span follows the one before it; a run stopped by cancelled lists no more spans.
template <class Sink, class Cancelled>
void ListSession(const Session& session, Sink& sink, Cancelled cancelled,
                 NamesShown namesShown = NamesShown::Yes) {
  const std::vector<ListedSpan> spans = ListedSpansOf(session);
  const std::optional<MemoryImage> cut = ImageCutAtPieceEnds(session, spans);
  const MemoryImage& image = cut ? *cut : session.image;
  bool stopped = false;
  const auto cancelledOnce = [&] { return stopped = cancelled(); };
  const auto listSpans = [&](auto& lines) {
    for (const ListedSpan& span : spans) {
      if (stopped) break;
      ListRange(image, session.format, span.start, span.end, lines, cancelledOnce);
    }
  };
  const auto listCommented = [&](auto& lines) {
    if (session.comments.empty()) return listSpans(lines);
    CommentingLineSink commenting(session.comments, lines);
    listSpans(commenting);
    commenting.Finish();
  };
  if (namesShown == NamesShown::No || !HasNames(session)) return listCommented(sink);
  const ListingNames names = ListingNamesOf(session, spans);
  NamingLineSink<Sink> naming(names, sink);
  listCommented(naming);
}
