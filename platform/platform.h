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
void ListingClear();
int ListingSelected();
// Selects a line and scrolls it into view (on screen: when the window is next served).
void ListingSelect(int index);
// Selects a line and scrolls it to the middle of the list, where a line that was looked for
// is easy to find with the eye.
void ListingSelectCentred(int index);

// ---- Serving the window during a disassembly -------------------------------------------------

// Called once before every listing line: lets the window repaint and scroll. Program events
// (menu commands, drops, the close request) that it takes are dropped.
void PollEvents();
// Whether the Escape key is down at this moment (its state, not a queued key press).
bool EscapeDown();

// ---- Start and end of the GUI ----------------------------------------------------------------

void StartGui(int& argc, char** argv);
void StopGui();
std::string CurrentDirectory();

// ---- Main window, list and menus -------------------------------------------------------------

// A fixed-size window centred on the screen with a minimise box only; false when it cannot open.
bool OpenMainWindow(std::string_view title, int innerWidth, int innerHeight);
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

// ---- Events ----------------------------------------------------------------------------------

enum class EventKind {
  ListRightButtonReleased,  // the right mouse button was released over the list
  ListMenuKey,              // the menu key or Shift+F10 was pressed on the list
  ListOther,                // any other event of the list (selection changed, double click)
  MenuCommand,              // an item of the menu bar or of the pop-up menu was chosen
  FilesDropped,             // files were dropped on the list
  CloseRequest,             // the close box of the main window
  Other,
};

struct Event {
  EventKind kind = EventKind::Other;
  int menuId = -1;                 // MenuCommand only
  std::string droppedNames;        // FilesDropped only: full paths joined by LF
};

// Waits, without a time limit, for the next event of the program's window.
Event WaitEvent();

// ---- Modal boxes and requesters --------------------------------------------------------------

void ShowMessage(std::string_view title, std::string_view text);
// The text in the field when confirmed (possibly empty); "" when cancelled or closed.
std::string InputBox(std::string_view title, std::string_view prompt, std::string_view proposed);
// patterns: display names and filters alternating, separated by "|". Both requesters return the
// full path chosen or typed, or "" when cancelled; they add no extension and ask nothing.
std::string OpenFileRequester(std::string_view title, std::string_view defaultPath,
                              std::string_view patterns, int patternIndex);
std::string SaveFileRequester(std::string_view title, std::string_view defaultPath,
                              std::string_view patterns, int patternIndex);
// The pattern selected when the last requester closed (0-based).
int SelectedPatternIndex();

// ---- Files (files.cpp, the same on every platform) -------------------------------------------

constexpr int32_t FileSizeMissing = -1;  // an empty name, or no such file
constexpr int32_t FileSizeFolder = -2;

// The size in bytes (capped at the largest 32-bit value), FileSizeMissing or FileSizeFolder.
int32_t FileSizeQuery(std::string_view path);
// Reads at most maxBytes from the start of the file into bytes; false when it cannot be opened
// or read.
bool ReadFileStart(std::string_view path, std::size_t maxBytes, std::vector<uint8_t>& bytes);

enum class WriteOutcome { Written, CreateError, WriteError };
// Writes a file through write, which puts the whole content into the stream it is given and
// says whether every write succeeded. A file is written beside its target and renamed into
// place only when all of it was written, so a failure leaves an existing file of that name as
// it was; a device or pipe is written through.
WriteOutcome WriteFileWith(std::string_view path, const std::function<bool(std::FILE*)>& write);
// Writes every line of the listing, each followed by CR LF, UTF-8 without a byte-order mark,
// through WriteFileWith.
WriteOutcome WriteListingFile(std::string_view path);
// The same bytes into an open stream (standard output); false when a write fails.
bool WriteListingTo(std::FILE* file);
