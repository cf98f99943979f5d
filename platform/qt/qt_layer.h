// What the Qt platform keeps behind platform.h, shared by its own files and open to the tests
// and the benchmark that drive the real widgets.
#pragma once

#include "platform/platform.h"

class QAction;
class QListView;
class QMainWindow;
class QMenu;

QMainWindow* MainWindowWidget();      // null before OpenMainWindow
QListView* ListingView();             // null before CreateListing
QMenu* PopupMenuWidget();             // null before CreatePopupMenu
QAction* MenuAction(int id);          // the item of the menu bar or pop-up menu with that id

class QRect;
class QSize;

// Keeps the list inside the window's area below the menu bar, which changes with the bar.
void FitListingInto(QSize area);
// Makes the list narrower by width, for what stands beside it at its right edge.
void NarrowListingBy(int width);
// Whether the list fills the window's area, but for what stands at its right edge, whatever
// its size (a resizable window), or keeps the place it was created at.
void FillListingArea(bool fill);
bool ListingFillsArea();
// In a window the list fills: the strip stands at the right edge of the area, over its height.
void FitMemoryMapInto(QSize area);
class QWidget;
QWidget* MemoryMapWidget();  // null before CreateMemoryMap

// Shows on screen what the listing holds: new lines reach the view and the selected line is
// selected there and scrolled into view. The listing calls it when the window is served.
void PushListingToView();
// Scrolls the line into view and gives its place on the screen (global coordinates).
QRect ListingLineOnScreen(int index);

// Follows the Escape key from the application's key events (StartGui).
void WatchKeyboard();
// Turns SIGTERM and SIGHUP into a Terminate event (StartGui).
void WatchEndingSignals();

// The layer's own queue of program events, which WaitEvent takes one at a time.
void QueueEvent(Event event);
void DropQueuedEvents();
