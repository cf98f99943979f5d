#include <optional>
#include <string>
#include <vector>

#include "engine/code_trace.h"
#include "engine/decoder.h"
#include "engine/hex_text.h"
#include "engine/trace_reasons.h"
#include "platform/platform.h"
#include "workspace/value_text.h"
#include "workspace/workspace.h"

namespace {

// The lines run upward in address, as the places do; several places at one address share its
// line. A run stopped by Escape lacks the lines of the last places. A comment kept from before
// the trace is the user's word and stays.
void CommentLostFlow(Desktop& desktop, const std::vector<LostFlow>& places) {
  const std::vector<ListingRow>& rows = desktop.rows;
  const int count = static_cast<int>(rows.size());
  int line = 0;
  for (std::size_t place = 0; place < places.size();) {
    const uint16_t address = places[place].address;
    std::string comment = LostFlowText(places[place]);
    for (++place; place < places.size() && places[place].address == address; ++place) {
      comment += "; " + LostFlowText(places[place]);
    }
    while (line < count && rows[line].address < address) ++line;
    if (desktop.keepComments && desktop.session.comments.contains(address)) continue;
    if (line < count && rows[line].address == address) SetLineComment(desktop, line, comment);
  }
}

// "$0018:" when the selected line is a RST or CALL, for the user to add what follows it.
std::string ProposedRule(const Desktop& desktop) {
  const int selected = ListingSelected();
  if (selected < 0) return "";
  const Item item = DecodeItem(desktop.session.image, desktop.rows[selected].address);
  const bool calls = item.flow() == FlowKind::Call || item.flow() == FlowKind::Restart;
  return calls ? HexWord(*item.Target()) + ":" : "";
}

// Each line's tip says why the trace decided what it did there: "$8010-$8015: text, 5
// characters and a zero".
void ShowReasons(Desktop& desktop, const CodeTrace& trace) {
  desktop.traceRegions = TraceRegions(trace, desktop.session.image);
  ListingSetTips([&desktop](int index) -> std::string {
    const TraceRegion* region = RegionAt(desktop.traceRegions, desktop.rows[index].address);
    return region == nullptr ? "" : RegionText(*region);
  });
}

}  // namespace

// As Disassemble: nothing read, nothing changes; where it lists nothing, there is nothing to
// trace. Escape stops the trace as it stops a listing, and the window is served meanwhile as a
// listing serves it, so that a press during the trace is seen. A stopped trace changes nothing.
void TraceListing(Desktop& desktop) {
  Session& session = desktop.session;
  if (session.load.result < 0) return;
  if (!ListedSpanOf(session)) return RebuildListing(desktop);
  // One step takes back the trace's marks and texts and brings back the comments it drops.
  RecordUndoStep(desktop);
  const std::optional<CodeTrace> trace = TraceSession(session, [] {
    PollEvents();
    return EscapeDown();
  });
  if (!trace) return;
  desktop.pictured = true;
  ListAfresh(desktop);
  CommentLostFlow(desktop, trace->lostFlows);
  ShowReasons(desktop, *trace);
}

void EnterArgumentRule(Desktop& desktop) {
  const std::string answer = InputBoxToComplete(
      "Call arguments", "Routine:byte, word, bytes:COUNT or string", ProposedRule(desktop));
  if (answer.empty()) return;
  const Read<CallArguments> rule = ReadBoxRule(answer);
  if (!rule) return ShowMessage("Call arguments", rule.error());
  RecordUndoStep(desktop);
  desktop.session.argumentRules.push_back(*rule);
}
