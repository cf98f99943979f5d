// The desktop program's shell: start-up, the window's menus, the event loop with its command
// dispatch, and the start-address entry.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/listing_line.h"
#include "workspace/desktop.h"

// The id of every menu item, of the menu bar and of the pop-up menu alike: a chosen item
// reaches the event loop with it. The "Tools" menu takes its ids from 100 up.
enum MenuId : int {
  MenuOpen = 0,
  MenuSave = 1,
  MenuComment = 2,
  MenuDisassemble = 3,
  MenuQuit = 4,
  MenuStartAddress = 5,
  MenuNoBytes = 6,
  MenuBytesAsComments = 7,
  MenuBytesAfterAddress = 8,
  MenuPopupMarkCode = 9,
  MenuPopupMarkByte = 10,
  MenuPopupMarkWord = 11,
  MenuGoToAddress = 100,
  MenuFind = 101,
  MenuFindNext = 102,
  MenuToolsMarkCode = 103,
  MenuToolsMarkByte = 104,
  MenuToolsMarkWord = 105,
  MenuClearMarks = 106,
  MenuExportSource = 110,
  MenuWhereFromComments = 112,
  MenuBack = 114,
  MenuForward = 115,
  MenuShowNames = 116,
  MenuReferences = 117,
  MenuUndo = 118,
  MenuRedo = 119,
  MenuTraceCode = 120,
  MenuEntryPoint = 121,
  MenuCallArguments = 122,
  MenuLabel = 123,
  MenuMarkText = 124,
  MenuLabelData = 125,
  MenuSaveProject = 130,
  MenuOpenProject = 131,
  MenuKeepComments = 132,
  MenuImportSymbols = 133,
  MenuExportSymbols = 134,
  MenuImportFile = 135,
  MenuReopenLastSession = 136,
  MenuResizableWindow = 137,
  MenuFindBytes = 138,
};

// What RunProgram returns when no window could be opened (there is no display): the program
// did none of its work.
constexpr int ExitNoWindow = 1;

// The whole program: start-up, the event loop, leaving. 0, or ExitNoWindow.
int RunProgram(int& argc, char** argv);

// Start-up up to the first wait for an event; false when the main window could not open.
bool StartProgram(Desktop& desktop, int& argc, char** argv);
// Takes and dispatches events until Quit, the close request, Escape or a signal that asks the
// program to end, keeping the work in the state folder a moment behind it; on leaving, brings
// the state folder up to the work at once.
void RunEventLoop(Desktop& desktop);
void LeaveProgram();

// Puts the check mark on the layout item of format only.
void UpdateFormatChecks(LineFormat format);

// Menu "Starting address...": asks for the address where files load and listings start.
void EnterStartAddress(Desktop& desktop);
// The typed address, or -1 once "Wrong number!" has been shown (a text that wraps to -1 is
// rejected too, silently).
int32_t ParseStartAddress(std::string_view text);
