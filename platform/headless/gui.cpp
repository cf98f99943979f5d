// The headless GUI: no window; events and answers come from a script, and what the program
// shows is recorded (platform/headless/script.h).
#include <charconv>
#include <optional>
#include <utility>

#include "platform/headless/script.h"
#include "platform/platform.h"

namespace {

// The one state that every function here reads or writes; tests fill its script fields beforehand
// and read back what was recorded afterwards.
HeadlessState State;
// Index of the next scripted event; it only grows until ResetHeadless, and WriteStateFile records
// it beside each write.
std::size_t NextEvent = 0;
// Indexes answers and patternAnswers together, so the two vectors must stay the same length, as
// ScriptAnswer keeps them.
std::size_t NextAnswer = 0;

// Nothing for a box closed with Cancel, and once the script has no answer left.
std::optional<std::string> TakeAnswerOrCancel() {
  if (NextAnswer >= State.answers.size()) return std::nullopt;
  // This is taken before the cancel check, so every answered box, cancelled or not and of any
  // kind, sets SelectedPatternIndex from its scripted pattern (0 unless given).
  State.selectedPattern = State.patternAnswers[NextAnswer];
  const std::string& answer = State.answers[NextAnswer++];
  if (answer == CancelAnswer) return std::nullopt;
  return answer;
}

// A cancel, an exhausted script and an empty answer all give "" here.
std::string TakeAnswer() { return TakeAnswerOrCancel().value_or(""); }

// The record of a box put up, for the caller to add what its kind shows besides.
BoxRecord& RecordBox(std::string_view kind, std::string_view title, std::string_view prompt) {
  // The reference stays valid only until the next box is recorded, so callers fill it in at once.
  BoxRecord& box = State.boxes.emplace_back();
  box.kind = kind;
  box.title = title;
  box.prompt = prompt;
  return box;
}

std::string Requester(const char* kind, std::string_view title, std::string_view defaultPath,
                      std::string_view patterns, int patternIndex) {
  BoxRecord& box = RecordBox(kind, title, "");
  box.defaultPath = defaultPath;
  box.patterns = patterns;
  box.patternIndex = patternIndex;
  // This is set first so that, with no answer left, SelectedPatternIndex gives the index passed
  // in; otherwise TakeAnswerOrCancel overwrites it with the scripted pattern.
  State.selectedPattern = patternIndex;
  return TakeAnswer();
}

}  // namespace

HeadlessState& Headless() { return State; }

void ResetHeadless() {
  // A fresh state restores the defaults, such as windowOpens true and escapeDownFromCheck -1, so
  // EscapeDown never answers true.
  State = HeadlessState{};
  NextEvent = 0;
  NextAnswer = 0;
  ListingClear();
}

bool EscapeDown() {
  // The first call counts as check 0. With escapeDownFromCheck 2, calls 0 and 1 give false, and
  // call 2 and every later one give true.
  const int64_t check = State.escapeChecks++;
  return State.escapeDownFromCheck >= 0 && check >= State.escapeDownFromCheck;
}

bool StartGui(int&, char**) { return true; }
void StopGui() {}
std::string CurrentDirectory() { return State.currentDirectory; }

bool OpenMainWindow(std::string_view title, int innerWidth, int innerHeight) {
  // A test makes the window fail to open by clearing windowOpens; nothing is recorded then.
  if (!State.windowOpens) return false;
  State.windowTitle = title;
  State.windowWidth = innerWidth;
  State.windowHeight = innerHeight;
  return true;
}

void SetWindowResizable(bool resizable) { State.windowResizable = resizable; }

void CreateListing(int, int, int, int) {}
void AcceptDroppedFiles() {}
bool SetListingFont(std::string_view, int) { return true; }

void CreateMemoryMap(int, int, int, int) { State.memoryMapCreated = true; }
void ShowMemoryMap(std::vector<MapRole> roles) { State.memoryMap = std::move(roles); }

bool CreateMenuBar() { return true; }
// Keys have no meaning without a keyboard.
void AddMenu(std::string_view title, std::string_view) {
  State.menuBar.push_back({std::string(title), {}});
}
void AddMenuItem(int id, std::string_view text, std::string_view) {
  // AddMenu must come first, since back() on an empty menu bar is undefined.
  State.menuBar.back().items.emplace_back(id, std::string(text));
}
void AddMenuSeparator() { State.menuBar.back().items.emplace_back(-1, ""); }
// A later call for the same id replaces the earlier state.
void SetMenuCheck(int id, bool checked) { State.checks[id] = checked; }

bool CreatePopupMenu() { return true; }
void AddPopupItem(int id, std::string_view text) {
  State.popupItems.emplace_back(id, std::string(text));
}
void ShowPopupMenu() { ++State.popupsShown; }
void ShowPopupMenuAtLine(int index) { State.popupLines.push_back(index); }

Event WaitEvent(int timeLimitMs) {
  while (NextEvent < State.events.size()) {
    const Event& event = State.events[NextEvent++];
    // TimeUp is skipped by a wait without a limit. Once the script runs out, every call returns a
    // close request, so an event loop ends.
    if (event.kind != EventKind::TimeUp || timeLimitMs != NoTimeLimit) return event;
  }
  return {EventKind::CloseRequest, -1, {}};
}

bool WriteStateFile(std::string_view name, std::string_view bytes) {
  // A later write of the same name replaces the content, but stateWrites keeps an entry for each
  // write.
  State.stateFiles[std::string(name)] = bytes;
  State.stateWrites.emplace_back(name, NextEvent);
  return true;
}

std::optional<std::string> ReadStateFile(std::string_view name) {
  const auto found = State.stateFiles.find(std::string(name));
  if (found == State.stateFiles.end()) return std::nullopt;
  return found->second;
}

void RemoveStateFile(std::string_view name) { State.stateFiles.erase(std::string(name)); }

void ShowMessage(std::string_view title, std::string_view text) {
  State.messages.emplace_back(std::string(title), std::string(text));
}

// The scripted answer "yes" says Yes; any other, or none, says No.
bool AskYesNo(std::string_view title, std::string_view question) {
  RecordBox("question", title, question);
  // The comparison is exact, so "Yes" or a cancel answers No.
  return TakeAnswer() == "yes";
}

std::optional<std::string> InputBoxAnswer(std::string_view title, std::string_view prompt,
                                          std::string_view proposed) {
  RecordBox("input", title, prompt).proposed = proposed;
  return TakeAnswerOrCancel();
}

std::string InputBox(std::string_view title, std::string_view prompt, std::string_view proposed) {
  return InputBoxAnswer(title, prompt, proposed).value_or("");
}

// Without a screen there is no selection to set right.
std::string InputBoxToComplete(std::string_view title, std::string_view prompt,
                               std::string_view proposed) {
  return InputBox(title, prompt, proposed);
}

int ChooseFromList(std::string_view title, std::string_view prompt,
                   const std::vector<std::string>& texts) {
  RecordBox("list", title, prompt).texts = texts;
  const std::string answer = TakeAnswer();
  int index = -1;
  // Only the whole answer as a decimal in range counts. With three texts, "2" gives 2, while "2x",
  // "3", "-1", "+1" and "" all give -1.
  const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), index);
  const bool chosen = error == std::errc() && end == answer.data() + answer.size() && index >= 0 &&
                      index < static_cast<int>(texts.size());
  return chosen ? index : -1;
}

std::string OpenFileRequester(std::string_view title, std::string_view defaultPath,
                              std::string_view patterns, int patternIndex) {
  return Requester("open", title, defaultPath, patterns, patternIndex);
}

std::string SaveFileRequester(std::string_view title, std::string_view defaultPath,
                              std::string_view patterns, int patternIndex) {
  return Requester("save", title, defaultPath, patterns, patternIndex);
}

// Questions, lists and input boxes also update this value, since they take answers through
// TakeAnswerOrCancel.
int SelectedPatternIndex() { return State.selectedPattern; }
