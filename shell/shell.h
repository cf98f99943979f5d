// The desktop program's shell: start-up, the window's menus, the event loop with its command
// dispatch, and the start-address entry.
#pragma once

#include <cstdint>
#include <string_view>

// The whole program: start-up, the event loop, leaving. Always 0.
int RunProgram(int& argc, char** argv);

// Start-up up to the first wait for an event; false when the main window could not open.
bool StartProgram(int& argc, char** argv);
// Takes and dispatches events until Quit, the close request or Escape.
void RunEventLoop();
void LeaveProgram();

// Puts the check mark on the line-format item of the current LineFormat only.
void UpdateFormatChecks();

// Menu "Starting address...": asks for the address where files load and listings start.
void EnterStartAddress();
// The typed address, or -1 once "Wrong number!" has been shown (a text that wraps to -1 is
// rejected too, silently).
int32_t ParseStartAddress(std::string_view text);
