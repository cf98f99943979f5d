// Driving the headless platform from a test: what the user will do, queued in advance, and
// what the program showed, recorded. The batch tool uses none of this.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

// A menu title with its items in order; a separator is an item with id -1 and no text.
struct MenuRecord {
  std::string title;
  std::vector<std::pair<int, std::string>> items;
};

// One input box or file requester, with what it was asked to show; the fields of the other
// kind stay empty.
struct BoxRecord {
  std::string kind;  // "input", "question", "list", "open" or "save"
  std::string title;
  std::string prompt;       // input box, question
  std::string proposed;     // input box
  std::vector<std::string> texts;  // list
  std::string defaultPath;  // requester
  std::string patterns;     // requester
  int patternIndex = 0;     // requester
};

struct HeadlessState {
  std::vector<Event> events;             // taken by WaitEvent in order; then a close request
  // Taken by input boxes, questions, lists and requesters in order; a list takes the index of
  // the text chosen, in decimal, and any other answer, or none, cancels it.
  std::vector<std::string> answers;
  std::vector<int> patternAnswers;       // the pattern chosen in each file requester; else 0
  int64_t escapeDownFromCheck = -1;      // EscapeDown answers true from this call on (0-based)
  bool windowOpens = true;
  std::string currentDirectory = "/home/user";

  // Calls of EscapeDown so far. A long session makes billions of them: the count must not wrap.
  int64_t escapeChecks = 0;
  std::vector<std::pair<std::string, std::string>> messages;  // title, text
  std::vector<BoxRecord> boxes;
  std::string windowTitle;
  int windowWidth = 0, windowHeight = 0;
  std::vector<MenuRecord> menuBar;
  std::vector<std::pair<int, std::string>> popupItems;
  std::map<int, bool> checks;
  int popupsShown = 0;                   // at the mouse position
  std::vector<int> popupLines;           // the lines below which it was shown for the keyboard
  int selectedPattern = 0;
  bool memoryMapCreated = false;
  std::vector<MapRole> memoryMap;        // what the strip shows; empty while it is hidden
  bool windowResizable = false;
  // The state folder, by name, and each write to it: the file's name and how many events the
  // program had taken by then.
  std::map<std::string, std::string> stateFiles;
  std::vector<std::pair<std::string, std::size_t>> stateWrites;
};

// The one state of the headless platform; ResetHeadless gives it its start values and empties
// the listing.
HeadlessState& Headless();
void ResetHeadless();

inline void ScriptMenu(int id) { Headless().events.push_back({EventKind::MenuCommand, id, {}}); }
inline void ScriptEvent(EventKind kind) { Headless().events.push_back({kind, -1, {}}); }
// The user stops for a while: a wait with a time limit runs out here; one without a limit goes
// on to the next event.
inline void ScriptIdle() { ScriptEvent(EventKind::TimeUp); }
inline void ScriptDrop(const std::string& names) {
  Headless().events.push_back({EventKind::FilesDropped, -1, names});
}
inline void ScriptMapClick(int address) {
  Headless().events.push_back({EventKind::MapClicked, -1, {}, address});
}
inline void ScriptAnswer(const std::string& answer, int patternIndex = 0) {
  Headless().answers.push_back(answer);
  Headless().patternAnswers.push_back(patternIndex);
}
inline void ScriptYesNo(bool yes) { ScriptAnswer(yes ? "yes" : "no"); }
// The answer of a box closed with Cancel; InputBox gives "" for it, InputBoxAnswer nothing.
inline const std::string CancelAnswer = "\x18" "cancel";
inline void ScriptCancel() { ScriptAnswer(CancelAnswer); }
