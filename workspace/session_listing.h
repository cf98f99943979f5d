// The listing of a session: the lines of the listed span in the session's layout, with the
// comments on the lines of their addresses (PlacedComment) and, once the session has names and
// they are wanted, the names (NamingLineSink), handed to the caller's sink. The window, Save and
// the batch tool all list through here.
#pragma once

#include <optional>

#include "engine/listing_names.h"
#include "engine/range_driver.h"
#include "workspace/comment_placement.h"
#include "workspace/named_lines.h"
#include "workspace/session.h"

namespace session_listing_detail {

template <class Sink, class Cancelled>
void ListCommented(const Session& session, const ListedSpan& span, Sink& sink,
                   Cancelled& cancelled) {
  if (session.comments.empty()) {
    ListRange(session.image, session.format, span.start, span.end, sink, cancelled);
    return;
  }
  CommentingLineSink commenting(session.comments, sink);
  ListRange(session.image, session.format, span.start, span.end, commenting, cancelled);
  commenting.Finish();
}

}  // namespace session_listing_detail

// Whether a listing shows the session's names, when it has any.
enum class NamesShown : bool { No, Yes };

// After each item the run asks cancelled and ends when it answers true; the lines listed so far
// keep their comments. A template, so that the batch tool's sink and cancel check are called
// directly for each line, which its speed depends on.
template <class Sink, class Cancelled>
void ListSession(const Session& session, Sink& sink, Cancelled cancelled,
                 NamesShown namesShown = NamesShown::Yes) {
  using namespace session_listing_detail;
  const std::optional<ListedSpan> span = ListedSpanOf(session);
  if (!span) return;
  if (namesShown == NamesShown::No || !HasNames(session)) {
    return ListCommented(session, *span, sink, cancelled);
  }
  const ListingNames names(session.image, span->start, span->end, session.exportLabels,
                           session.labels, session.traced ? OwnLabels::Yes : OwnLabels::No);
  NamingLineSink<Sink> naming(names, sink);
  ListCommented(session, *span, naming, cancelled);
}
