// The desktop program's state: the session behind the window, the rows of the listing on
// screen, and what the window remembers between commands. The shell keeps one and hands it to
// every command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/address_references.h"
#include "engine/trace_reasons.h"
#include "workspace/session.h"
#include "workspace/undo.h"

// What a line of the listing on screen stands for; its text is the platform listing's line of
// the same index.
struct ListingRow {
  uint16_t address;    // of the item the line lists, or of the item a name's line names
  bool label = false;  // a name's line ("print:"), which stands before its item's line
};

// What the user's state folder keeps of the work for a later run (workspace/recovery.h).
struct KeptWork {
  // The work as last saved to or opened from a project file, which a leave needs no copy of.
  std::optional<Project> saved;
  // What this run's copy in the state folder holds; nothing before this run wrote one, and
  // once it removed it again.
  std::optional<Project> written;
};

struct Desktop {
  Session session;
  std::vector<ListingRow> rows;  // one for each line of the listing, in its order
  // Why the last Trace code decided what it did, region by region: the tips of the lines it
  // listed, until the next listing.
  std::vector<TraceRegion> traceRegions;
  std::string lastDirectory;     // the folder the file requesters offer; ends in a separator
  std::string lastFindText;      // what Find last looked for; "" before the first Find
  // Find bytes: the pattern it last looked for and where it last found it. Find next looks for
  // that pattern again, from behind the last match, while Find bytes was asked for after Find.
  BytePattern lastBytePattern;
  std::optional<uint16_t> lastByteMatch;
  bool findingBytes = false;
  // Where the user was before each step made by following a line, most recent last, and the
  // steps gone back over, to go forward again.
  std::vector<uint16_t> backward;
  std::vector<uint16_t> forward;
  // Tools "Keep comments when disassembling": Disassemble and Trace code put the comments back
  // on the new listing instead of forgetting them.
  bool keepComments = false;
  // Tools "Show names": the listing shows the session's names, once it has any.
  bool showNames = true;
  // Who refers to which address in the listing on screen: made when first asked for, and
  // forgotten with the listing.
  std::optional<AddressReferences> references;
  // Whether the listing shows what each line is, in colours and on the memory map: from the
  // first command that does more than the pop-up menu's mark of one line (a mark of the Tools
  // menu or of several lines, a text, an entry point, a trace, a project) on.
  bool pictured = false;
  bool memoryMapShown = false;
  UndoHistory history;  // of the user's work on the image loaded
  KeptWork keptWork;
  // Tools "Resizable window": the window has a sizing border and the list fills it.
  bool resizableWindow = false;
};

// The line of the item that the line at index lists or names: a name's line acts on the line
// of its item.
int ItemLineOf(const Desktop& desktop, int index);

// The listing as the range driver made it runs upward in address: a line holds the addresses
// from its own up to the next line's, and the last line those up to where the loaded bytes
// end, since its item reaches there. The address behind the line's last one.
uint32_t EndOfLine(const Desktop& desktop, std::size_t index);

// The start values: an empty session (every address code, no mark the user's, the layout with
// bytes after the address), no listing, and the requesters offering the given folder, with a
// separator at its end.
void ResetDesktop(Desktop& desktop, const std::string& currentDirectory);
