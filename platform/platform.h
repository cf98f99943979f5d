// The operations that the engine, the workspace and the shell ask of the outside world: the
// listing on screen, the window, menus and requesters, the keyboard and the files.
//
// Everything here is a plain procedure resolved at link time: the desktop program links
// platform/qt, the batch tool and the tests link platform/headless. File access (files.cpp) and
// the line storage behind the listing (line_store.h) are the same for both.
//
// All texts are UTF-8.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- The listing: the ordered lines shown in the main window's list --------------------------
// Lines are numbered from 0; at most one line is selected, -1 when none is.

int ListingCount();
std::string_view ListingLine(int index);
void ListingReplace(int index, std::string_view text);
void ListingAppend(std::string_view text);
// A line written in place, which spares a disassembly a copy of every line: ListingLineSpace
// gives room for up to room characters, valid until the listing next changes, and
// ListingAppendWritten appends the first length of them as a line.
char* ListingLineSpace(std::size_t room);
void ListingAppendWritten(std::size_t length);
// Forgets every line, and the tips of the lines with them.
void ListingClear();
// What the list shows when the pointer rests on a line: tips(index) gives the text, "" for
// none. The tips stay until the listing is next cleared; a listing has none at first.
using LineTips = std::function<std::string(int index)>;
void ListingSetTips(LineTips tips);
// The tip of a line, "" for none.
std::string ListingTip(int index);
int ListingSelected();
// Selects a line and scrolls it into view (on screen: when the window is next served).
void ListingSelect(int index);
// Selects a line and scrolls it to the middle of the list, where a line that was looked for
// is easy to find with the eye.
void ListingSelectCentred(int index);

// The user may select a run of lines (Shift with a click or an arrow key). ListingSelected
// gives the line the run was extended to, so that a command that takes one line takes that
// one; ListingSelect and ListingSelectCentred select one line again.
struct LineRun {
  int first = -1;  // -1 when no line is selected
  int last = -1;
};
LineRun ListingSelectedLines();
// Selects the lines from anchor to current, in either order, as Shift does; ListingSelected
// then gives current.
void ListingSelectLines(int anchor, int current);

// What a line lists, which the list shows by its colours: code has none.
enum class LineKind : uint8_t { Code, Data, Text, UserMark, EntryPoint };
// The kind of each line by index; the listing has none at first (all code), and forgets them
// with its lines.
void ListingSetKinds(std::vector<LineKind> kinds);
LineKind ListingKind(int index);

// ---- Serving the window during a disassembly -------------------------------------------------

// Called once before every listing line: lets the window repaint and scroll. Program events
// (menu commands, drops, the close request) that it takes are dropped.
void PollEvents();
// Whether the Escape key is down at this moment (its state, not a queued key press).
bool EscapeDown();

// ---- Start and end of the GUI ----------------------------------------------------------------

// False when there is no display to open a window on.
bool StartGui(int& argc, char** argv);
void StopGui();
std::string CurrentDirectory();

// ---- Main window, list and menus -------------------------------------------------------------

// A fixed-size window centred on the screen with a minimise box only; false when it cannot open.
bool OpenMainWindow(std::string_view title, int innerWidth, int innerHeight);
// With resizable, the window gets a sizing border and a maximise box, and the list and the
// memory map fill it, the map at its right edge; without, it is the fixed window it opened as.
void SetWindowResizable(bool resizable);
// The list control showing the listing, inside the main window at (x, y).
void CreateListing(int x, int y, int width, int height);
void AcceptDroppedFiles();
// False when no font of that face can be loaded; the list then keeps its default font.
bool SetListingFont(std::string_view face, int points);

// Keys are written as "Ctrl+O", "Alt+F", "F5" or "B"; "" for none.
bool CreateMenuBar();
// openKeys open the menu from the keyboard; the title shows as given.
void AddMenu(std::string_view title, std::string_view openKeys);
// keys choose the item while the main window has the focus; the text shows as given.
void AddMenuItem(int id, std::string_view text, std::string_view keys);
void AddMenuSeparator();
void SetMenuCheck(int id, bool checked);

bool CreatePopupMenu();
void AddPopupItem(int id, std::string_view text);
// Shows the pop-up menu at the mouse position; a chosen item arrives later as a menu command.
void ShowPopupMenu();
// Shows the pop-up menu below a line of the listing, its first item ready for the keyboard.
void ShowPopupMenuAtLine(int index);

// ---- The memory map ----------------------------------------------------------------------------
// A strip beside the list that shows the whole 64 KiB of memory by role, from $0000 at its top;
// a click on it asks for the line of that address.

enum class MapRole : uint8_t { NotLoaded, Code, Data, Text, UserMark };

// Places the strip in the main window at (x, y), hidden.
void CreateMemoryMap(int x, int y, int width, int height);
// Shows the role of every address (MemorySize of them, by address); the first call shows the
// strip, and the list, which it stands beside, gives up its width.
void ShowMemoryMap(std::vector<MapRole> roles);

// ---- Events ----------------------------------------------------------------------------------

enum class EventKind {
  ListRightButtonReleased,  // the right mouse button was released over the list
  ListMenuKey,              // the menu key or Shift+F10 was pressed on the list
  ListActivated,            // Return or a double click on a line of the list
  ListOther,                // any other event of the list (selection changed)
  MenuCommand,              // an item of the menu bar or of the pop-up menu was chosen
  FilesDropped,             // files were dropped on the list
  MapClicked,               // a click on the memory map
  CloseRequest,             // the close box of the main window
  Terminate,                // the system asks the program to end (SIGTERM, SIGHUP)
  TimeUp,                   // the time a wait was given passed without an event
  Other,
};

struct Event {
  EventKind kind = EventKind::Other;
  int menuId = -1;                 // MenuCommand only
  std::string droppedNames;        // FilesDropped only: full paths joined by LF
  int address = -1;                // MapClicked only: the address at the place clicked
};

// Waits for the next event of the program's window, or for a signal that asks the program to
// end (which comes first, and again at every wait); with a time limit in milliseconds, a TimeUp
// event once it has passed. A signal also holds EscapeDown true, so that a long listing or a
// trace stops as it does for Escape.
constexpr int NoTimeLimit = -1;
Event WaitEvent(int timeLimitMs = NoTimeLimit);

// ---- Modal boxes and requesters --------------------------------------------------------------

void ShowMessage(std::string_view title, std::string_view text);
// A question answered Yes or No; true for Yes. Closing the box answers No.
bool AskYesNo(std::string_view title, std::string_view question);
// The text in the field when confirmed (possibly empty); "" when cancelled or closed. The
// proposed text shows selected, so that typing replaces it.
std::string InputBox(std::string_view title, std::string_view prompt, std::string_view proposed);
// A list of texts to choose one from; Return or a double click chooses the selected one. The
// index of the text chosen, -1 when cancelled or closed.
int ChooseFromList(std::string_view title, std::string_view prompt,
                   const std::vector<std::string>& texts);
// As InputBox, but the proposed text is the start of the answer: the cursor stands at its end
// and nothing is selected, so that typing goes on from it.
std::string InputBoxToComplete(std::string_view title, std::string_view prompt,
                               std::string_view proposed);
// As InputBox, telling a cancel (nothing) from an empty text confirmed.
std::optional<std::string> InputBoxAnswer(std::string_view title, std::string_view prompt,
                                          std::string_view proposed);
// patterns: display names and filters alternating, separated by "|". Both requesters return the
// full path chosen or typed, or "" when cancelled; they add no extension and ask nothing.
std::string OpenFileRequester(std::string_view title, std::string_view defaultPath,
                              std::string_view patterns, int patternIndex);
std::string SaveFileRequester(std::string_view title, std::string_view defaultPath,
                              std::string_view patterns, int patternIndex);
// The pattern selected when the last requester closed (0-based).
int SelectedPatternIndex();

// ---- Files (files.cpp, the same on every platform) -------------------------------------------
// Paths are the bytes the file system knows, which need not be valid UTF-8.

enum class ReadOutcome {
  Read,
  Missing,   // an empty name, or no such file
  Folder,
  Refused,   // no permission to open the file or to reach it
  NotAFile,  // a socket, or anything else that cannot be read as bytes
  TimedOut,  // a pipe or device gave nothing within the wait allowed
  Failed,    // any other error; error says which
};

struct FileStart {
  ReadOutcome outcome = ReadOutcome::Failed;
  int error = 0;               // the system's error number, when one was met
  std::vector<uint8_t> bytes;  // the first bytes, at most as many as asked for
  // A file's whole size. A pipe or device has no size: its bytes are read to its end, but no
  // further than one byte more than asked for, and size counts what it gave.
  uint64_t size = 0;
  bool stream = false;  // a pipe or a device
  std::string sha256;   // ReadDigest::Sha256 only: of every byte read, in lower-case hex
};

// What a read also tells of the bytes: with Sha256, their digest, and a regular file is then
// read to its end (what it holds behind maxBytes goes into the digest, not into memory), so
// that the size and digest are those of the very bytes read.
enum class ReadDigest { None, Sha256 };

constexpr int WaitWithoutLimit = -1;

// Reads at most maxBytes from the start of the file into memory that grows as the bytes come,
// so that the limit costs nothing when a file is small. A pipe or device that stays silent for
// quietLimitMs milliseconds gives TimedOut; with WaitWithoutLimit it is waited for as a Unix
// tool waits. An empty regular file is not even opened.
FileStart ReadFileStart(std::string_view path, std::size_t maxBytes, int quietLimitMs,
                        ReadDigest digest = ReadDigest::None);

// Whether both paths name the same file: one existing regular file (through symbolic links
// and hard links alike: the same device and inode), or, for a file not made yet, the same
// name in the same folder. Devices and pipes are never the same file: each write goes
// through.
bool SameFile(std::string_view first, std::string_view second);

// The system's text for an error number, starting in lower case ("permission denied").
std::string ErrorText(int error);

// Replacing a file as editors do. A symbolic link is followed and its target replaced. The new
// content goes to a temporary file beside the target, renamed over it once complete, so that a
// failure leaves the old file as it was; the replaced file's mode, and its owner where the
// program may set it, are kept. A file that the user may not write is not replaced. Where a
// temporary file cannot serve - the folder refuses one, the file has other hard links, or its
// owner cannot be kept - the file is written in place once the whole new content is in hand:
// the room it needs behind the old content's end is taken first, so that a full disk or the
// file-size limit leaves the old file as it was; only a failure while the old content is
// overwritten leaves the file cut short (CutShort). A device or a pipe
// is written through. /dev/stdout, /dev/stderr and /dev/fd/N (also reached through a link)
// mean the descriptor this process has open, which is written through as it was opened -
// appending where it appends - and never replaced by the file it may lead to. While a temporary file exists, SIGHUP, SIGINT, SIGQUIT and SIGTERM remove
// it before they end the process, and a write past the file-size limit fails instead of ending
// it (SIGXFSZ).
enum class WriteOutcome {
  Written,
  CreateError,  // no file can be made at the path: no such folder, a folder, ...
  NotWritable,  // an existing file that the user may not write
  WriteError,  // the old file, if there was one, is as it was
  CutShort,    // written in place, the write failed over the old content: neither is whole
};

enum class ReplaceMethod { Temporary, InPlace, Through };

struct FileReplacement {
  ReplaceMethod method = ReplaceMethod::Temporary;
  int descriptor = -1;
  std::string target;     // the file replaced, links followed
  std::string temporary;  // ReplaceMethod::Temporary only
  unsigned mode = 0;      // the mode the finished file gets
  std::string held;       // InPlace: the new content, written over the old once complete
  int error = 0;          // the system's error number of a failure
};

// On success the replacement is open for WriteReplacement, and must end in FinishReplacing or
// AbandonReplacing; on failure nothing needs ending.
WriteOutcome BeginReplacing(std::string_view path, FileReplacement& replacement);
// False (with replacement.error set) when not all of the bytes could be written.
bool WriteReplacement(FileReplacement& replacement, std::string_view bytes);
// Puts the written content in place of the old.
WriteOutcome FinishReplacing(FileReplacement& replacement);
// Leaves an existing file as it was, where the method allows: the temporary file is removed.
void AbandonReplacing(FileReplacement& replacement);

// Takes bytes to write; false when not all of them could be written.
using ByteWriter = std::function<bool(std::string_view bytes)>;
// Replaces the file at path with what write puts through the writer it is given: finished when
// write returns true, abandoned (the old file left as it was) when it returns false. error gets
// the system's error number of a failure.
WriteOutcome ReplaceFileWith(std::string_view path,
                             const std::function<bool(const ByteWriter& write)>& write, int& error);

// ---- The user's state folder -----------------------------------------------------------------
// Small files the program keeps for the user from one run to the next, by name (the work of the
// last session, the window's settings). The desktop program keeps them in
// $XDG_STATE_HOME/quorvane, else ~/.local/state/quorvane, each replaced whole through a
// temporary file renamed over it, so that a file is always the old one or the new one; the
// headless platform keeps them in memory.

// False when the file could not be written; the old one, if any, is then as it was.
bool WriteStateFile(std::string_view name, std::string_view bytes);
// The whole content; nothing when there is no such file or it cannot be read.
std::optional<std::string> ReadStateFile(std::string_view name);
void RemoveStateFile(std::string_view name);

// Writes every line of the listing, each followed by CR LF, UTF-8 without a byte-order mark,
// replacing the file at path; error gets the system's error number of a failure.
WriteOutcome WriteListingFile(std::string_view path, int& error);
