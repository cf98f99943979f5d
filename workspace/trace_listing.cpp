#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/code_trace.h"
#include "engine/decoder.h"
#include "engine/hex_text.h"
#include "platform/platform.h"
#include "workspace/line_address.h"
#include "workspace/settings.h"
#include "workspace/value_text.h"
#include "workspace/workspace.h"

namespace {

// The lines run upward in address, as the places do; several places at one address share its
// line. A run stopped by Escape lacks the lines of the last places. A comment kept from before
// the trace is the user's word and stays.
void CommentLostFlow(const std::vector<LostFlow>& places) {
  int line = 0;
  for (std::size_t place = 0; place < places.size();) {
    const uint16_t address = places[place].address;
    std::string comment = LostFlowText(places[place]);
    for (++place; place < places.size() && places[place].address == address; ++place) {
      comment += "; " + LostFlowText(places[place]);
    }
    while (line < ListingCount() && LineAddress(ListingLine(line)) < address) ++line;
    if (KeepComments && Comments.contains(address)) continue;
    if (line < ListingCount() && LineAddress(ListingLine(line)) == address) {
      SetLineComment(line, comment);
    }
  }
}

// "$0018:" when the selected line is a RST or CALL, for the user to add what follows it.
std::string ProposedRule() {
  const int selected = ListingSelected();
  if (selected < 0) return "";
  const Item item = DecodeItem(Image, LineAddress(ListingLine(selected)));
  const bool calls = item.flow() == FlowKind::Call || item.flow() == FlowKind::Restart;
  return calls ? HexWord(*item.Target()) + ":" : "";
}

}  // namespace

void TraceListing() {
  if (LoadResult < 0) return;  // as Disassemble: nothing read, nothing changes
  // The range of Disassemble; where it lists nothing, there is nothing to trace.
  const std::optional<ListedSpan> span = SpanToList(StartAddress, LoadEnd);
  if (!span) return RebuildListing();
  // Escape stops the trace as it stops a listing, and the window is served meanwhile as a
  // listing serves it, so that a press during the trace is seen. A stopped trace changes nothing.
  const std::optional<CodeTrace> trace =
      TraceCode(Image, UserMarked, {span->start, span->end, EntryPoints, ArgumentRules}, [] {
        PollEvents();
        return EscapeDown();
      });
  if (!trace) return;
  ApplyTrace(*trace, Image, UserMarked);
  TracedTexts = TextAddresses(*trace);
  RebuildListing();
  CommentLostFlow(trace->lostFlows);
}

void AddEntryPoint() {
  const int selected = ListingSelected();
  if (selected < 0) return;
  const uint16_t address = LineAddress(ListingLine(selected));
  if (std::find(EntryPoints.begin(), EntryPoints.end(), address) == EntryPoints.end()) {
    EntryPoints.push_back(address);
  }
}

void EnterArgumentRule() {
  const std::string answer =
      InputBox("Call arguments", "Routine:byte, word, bytes:COUNT or string", ProposedRule());
  if (answer.empty()) return;
  const Read<CallArguments> rule = ReadBoxRule(answer);
  if (!rule) return ShowMessage("Call arguments", rule.error());
  ArgumentRules.push_back(*rule);
}
