// Undo and redo of the user's work: a stack of copies of the session's user parts (marks,
// entries, argument rules, traced texts, the user's texts, labels, comments), not a log of inverse commands.
// A step shares every part that did not change with the step beside it, so a hundred steps
// of a big session cost little more than its changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "workspace/session.h"
#include "workspace/value_text.h"

struct Desktop;

// How many steps back the user can go; the oldest step is forgotten past it.
constexpr std::size_t UndoDepth = 100;

// A run of addresses with one mark, set by the user or by the trace.
struct MarkRun {
  uint16_t first;
  uint16_t last;  // inclusive
  Mark mark;
  bool user;
  bool operator==(const MarkRun&) const = default;
};

template <typename Part>
using SharedPart = std::shared_ptr<const Part>;

// A map by address cut into pages of PageSize addresses, each kept as a part of its own: a
// change to one comment copies the comments of one page, not the thousands of a trace.
template <typename Map>
struct PagedMap {
  static constexpr uint32_t PageSize = 1024;
  std::vector<SharedPart<Map>> pages;  // MemorySize / PageSize of them, by address
};

// The user's parts of a session at one moment. A part added to the session's user work gets
// a field here and a line in VisitParts (undo.cpp); nothing else changes.
struct UndoStep {
  SharedPart<std::vector<MarkRun>> marks;
  SharedPart<std::vector<uint16_t>> entries;
  SharedPart<std::vector<CallArguments>> argumentRules;
  SharedPart<std::vector<AddressRange>> tracedTexts;
  SharedPart<std::vector<AddressRange>> userTexts;
  SharedPart<bool> traced;
  PagedMap<SymbolTable> labels;
  PagedMap<CommentMap> comments;
};

struct UndoHistory {
  std::deque<UndoStep> undone;  // the states before each change, oldest first
  std::deque<UndoStep> redone;  // the states undone, most recent last
};

// The session's user parts, sharing with like every part that equals like's.
UndoStep CaptureUserParts(const Session& session, const UndoStep* like);
// Puts the step's parts in place of the session's.
void RestoreUserParts(const UndoStep& step, Session& session);
// Whether both steps hold the very same parts (as CaptureUserParts shares them). Steps that
// are not the same may still hold equal parts.
bool SameParts(const UndoStep& first, const UndoStep& second);

// Called by each command that changes the user's work, before it changes anything: the state
// as it is becomes the step that Undo goes back to, and what was undone can no longer be
// redone.
void RecordUndoStep(Desktop& desktop);
// A new image or project: the steps belong to the old one.
void ForgetUndoHistory(Desktop& desktop);

// Tools "Undo" and "Redo": back to the state before the last change, and forward again; the
// listing is made again from the state, with the selected line's address still selected.
// With nothing to undo or redo, nothing happens.
void Undo(Desktop& desktop);
void Redo(Desktop& desktop);
