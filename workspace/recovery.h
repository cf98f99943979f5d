// The work on the image kept in the user's state folder, so that no way of leaving the program
// loses it: the session as the project Save project would write (the image named by its own
// path), and a copy of the bytes the image was read from. The shell keeps it a moment behind
// the work and brings it up to date as the program ends; "Reopen last session" brings it back.
//
// Work is what a project holds beyond the image, its start and its layout: marks, texts, entry
// points, argument rules, labels, comments and what a trace found. It is unsaved when the
// session differs from the project last saved or opened for the same image, or, without one,
// when there is any work at all: a file opened and listed as it is has nothing to lose.
#pragma once

#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "workspace/desktop.h"

constexpr std::string_view LastSessionName = "last-session.qvp";
constexpr std::string_view LastImageName = "last-session.image";

// The session as it is kept, when it holds unsaved work.
std::optional<Project> UnsavedWork(const Desktop& desktop);
// Whether the state folder lags the work: it lacks unsaved work, or holds work of this run
// that has been saved since. Nothing lags while no image is loaded: what the folder holds
// then stays, for a later Reopen last session.
bool KeptWorkLags(const Desktop& desktop);
// Brings the state folder up to the work: writes the unsaved work (and the image's copy when
// the image is another), or removes this run's copy once the work is saved. A copy an earlier
// run left is never removed: only this run's work takes its place.
void KeepWork(Desktop& desktop);
// The work has just been saved to, or opened from, a project file.
void NoteWorkSaved(Desktop& desktop);
// What the state folder keeps of the last session: its project and the bytes to load, or
// nothing once the message saying why not has been shown under title.
struct KeptSession {
  Project project;
  FileStart image;
};
std::optional<KeptSession> ReadKeptSession(std::string_view title);
// The session has just been reopened from the state folder, which holds it.
void NoteWorkReopened(Desktop& desktop, const Project& project);
