#include "workspace/undo.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"
#include "workspace/desktop.h"
#include "workspace/project_file.h"
#include "workspace/workspace.h"

namespace {

// How a part of the user's work is taken from a session and put back.
template <typename Part>
struct PartAccess {
  Part (*take)(const Session&);
  void (*put)(const Part&, Session&);
};

// The mark of every address, and whether the user set it, as runs: a traced 64 KiB image
// holds a few thousand of them.
std::vector<MarkRun> TakeMarks(const Session& session) {
  std::vector<MarkRun> runs;
  const MarkMap& marks = session.image.marks;
  for (uint32_t address = 0; address < MemorySize; ++address) {
    const auto mark = static_cast<Mark>(marks[address]);
    const bool user = session.userMarked[address];
    if (!runs.empty() && runs.back().mark == mark && runs.back().user == user) {
      runs.back().last = static_cast<uint16_t>(address);
    } else {
      runs.push_back({static_cast<uint16_t>(address), static_cast<uint16_t>(address), mark, user});
    }
  }
  return runs;
}

void PutMarks(const std::vector<MarkRun>& runs, Session& session) {
  for (const MarkRun& run : runs) {
    for (uint32_t address = run.first; address <= run.last; ++address) {
      session.image.marks[address] = run.mark;
      session.userMarked[address] = run.user;
    }
  }
}

// A set of addresses kept as its runs.
template <AddressSet Session::*Field>
std::vector<AddressRange> TakeAddressRuns(const Session& session) {
  return AddressRuns(session.*Field);
}

template <AddressSet Session::*Field>
void PutAddressRuns(const std::vector<AddressRange>& runs, Session& session) {
  session.*Field = AddressesIn(runs);
}

template <AddressSet Session::*Field>
constexpr PartAccess<std::vector<AddressRange>> AddressRunsPart{TakeAddressRuns<Field>,
                                                                PutAddressRuns<Field>};

// A part kept as the session holds it.
template <typename Part, Part Session::*Field>
Part TakeMember(const Session& session) {
  return session.*Field;
}

template <typename Part, Part Session::*Field>
void PutMember(const Part& part, Session& session) {
  session.*Field = part;
}

template <typename Part, Part Session::*Field>
constexpr PartAccess<Part> MemberPart{TakeMember<Part, Field>, PutMember<Part, Field>};

// Every part of a step with the way to take it from a session and put it back: visit(part of
// each step given, access).
template <typename Visit, typename... Steps>
void VisitParts(Visit&& visit, Steps&&... steps) {
  visit(PartAccess<std::vector<MarkRun>>{TakeMarks, PutMarks}, steps.marks...);
  visit(MemberPart<std::vector<uint16_t>, &Session::entries>, steps.entries...);
  visit(MemberPart<std::vector<CallArguments>, &Session::argumentRules>, steps.argumentRules...);
  visit(AddressRunsPart<&Session::tracedTexts>, steps.tracedTexts...);
  visit(AddressRunsPart<&Session::userTexts>, steps.userTexts...);
  visit(MemberPart<bool, &Session::traced>, steps.traced...);
  visit(MemberPart<SymbolTable, &Session::labels>, steps.labels...);
  visit(MemberPart<CommentMap, &Session::comments>, steps.comments...);
}

// A part is kept whole, or in pages; either way a piece equal to the one like holds is shared.
template <typename Part>
SharedPart<Part> Keep(Part taken, const SharedPart<Part>& like) {
  if (like != nullptr && *like == taken) return like;
  return std::make_shared<const Part>(std::move(taken));
}

template <typename Map>
PagedMap<Map> Keep(const Map& taken, const PagedMap<Map>& like) {
  constexpr uint32_t PageSize = PagedMap<Map>::PageSize;
  std::vector<Map> pages(MemorySize / PageSize);
  for (const auto& entry : taken) {
    Map& page = pages[entry.first / PageSize];
    page.insert(page.end(), entry);
  }
  PagedMap<Map> kept;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    kept.pages.push_back(
        Keep(std::move(pages[page]), like.pages.empty() ? nullptr : like.pages[page]));
  }
  return kept;
}

template <typename Part>
const Part& Unkeep(const SharedPart<Part>& kept) {
  return *kept;
}

template <typename Map>
Map Unkeep(const PagedMap<Map>& kept) {
  Map whole;
  for (const SharedPart<Map>& page : kept.pages) whole.insert(page->begin(), page->end());
  return whole;
}

template <typename Part>
bool Same(const SharedPart<Part>& one, const SharedPart<Part>& other) {
  return one == other;
}

template <typename Map>
bool Same(const PagedMap<Map>& one, const PagedMap<Map>& other) {
  return one.pages == other.pages;
}

void SelectLineHolding(const Desktop& desktop, uint16_t address) {
  const auto after = std::upper_bound(
      desktop.rows.begin(), desktop.rows.end(), address,
      [](uint16_t wanted, const ListingRow& row) { return wanted < row.address; });
  if (after != desktop.rows.begin()) {
    ListingSelect(static_cast<int>(after - desktop.rows.begin()) - 1);
  }
}

// The listing on screen shows the state put back; a session never listed stays so.
void ListAgain(Desktop& desktop) {
  if (desktop.rows.empty()) return;
  const int selected = ListingSelected();
  if (selected < 0) return RebuildListingWithComments(desktop);
  const uint16_t address = desktop.rows[selected].address;
  RebuildListingWithComments(desktop);
  SelectLineHolding(desktop, address);
}

// A step equal to the state (the command that recorded it changed nothing) is passed over.
void StepOver(Desktop& desktop, std::deque<UndoStep>& from, std::deque<UndoStep>& to) {
  while (!from.empty()) {
    UndoStep current = CaptureUserParts(desktop.session, &from.back());
    if (!SameParts(current, from.back())) {
      RestoreUserParts(from.back(), desktop.session);
      from.pop_back();
      to.push_back(std::move(current));
      return ListAgain(desktop);
    }
    from.pop_back();
  }
}

}  // namespace

UndoStep CaptureUserParts(const Session& session, const UndoStep* like) {
  UndoStep step;
  VisitParts(
      [&]<typename Part>(PartAccess<Part> access, auto& kept, const auto& likeKept) {
        kept = Keep(access.take(session), likeKept);
      },
      step, like != nullptr ? *like : UndoStep{});
  return step;
}

void RestoreUserParts(const UndoStep& step, Session& session) {
  VisitParts([&]<typename Part>(PartAccess<Part> access,
                                const auto& kept) { access.put(Unkeep(kept), session); },
             step);
}

bool SameParts(const UndoStep& first, const UndoStep& second) {
  bool same = true;
  VisitParts([&]<typename Part>(PartAccess<Part>, const auto& one,
                                const auto& other) { same = same && Same(one, other); },
             first, second);
  return same;
}

void RecordUndoStep(Desktop& desktop) {
  UndoHistory& history = desktop.history;
  const UndoStep* last = history.undone.empty() ? nullptr : &history.undone.back();
  UndoStep step = CaptureUserParts(desktop.session, last);
  history.redone.clear();
  // Nothing changed since the last step was recorded: one step stands for both.
  if (last != nullptr && SameParts(step, *last)) return;
  history.undone.push_back(std::move(step));
  if (history.undone.size() > UndoDepth) history.undone.pop_front();
}

void ForgetUndoHistory(Desktop& desktop) { desktop.history = UndoHistory{}; }

void Undo(Desktop& desktop) { StepOver(desktop, desktop.history.undone, desktop.history.redone); }

void Redo(Desktop& desktop) { StepOver(desktop, desktop.history.redone, desktop.history.undone); }
