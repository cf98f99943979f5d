// The desktop program's commands on the listing: each asks the user what it needs (requester,
// input box), calls the session, and shows the result in the window.
#pragma once

#include <cstdint>
#include <string_view>

#include "workspace/desktop.h"

// Menu "Open...": asks for a file and loads it; the listing is not rebuilt.
void OpenImage(Desktop& desktop);
// Files dropped on the list: loads the first of them (droppedNames: full paths joined by LF)
// and rebuilds the listing.
void DropImage(Desktop& desktop, std::string_view droppedNames);
// Copies the file's bytes into the memory image from the session's start upward, telling the
// user what went wrong or that memory ended.
void LoadImage(Desktop& desktop, std::string_view path);
// What a load from start reads of the file at path: its first bytes, and the size and SHA-256
// of all it read, read once. A pipe or device that stays silent is given up.
FileStart ReadImage(std::string_view path, int32_t start);

// Tools "Import file...": asks for a container file (a cartridge, a snapshot, a tape, ...) and
// the format it is in, or lets its content and name decide; loads it where it says and lists it
// with its header's fields named, its entry points added to the trace's. A file its reader
// refuses is named with the reason, and nothing changes.
void ImportImage(Desktop& desktop);
// What an import reads of the file at path: all of it up to ContainerFileRoom, with its size
// and SHA-256.
FileStart ReadContainerImage(std::string_view path);

// Pop-up "Mark as code/byte/word": sets the mark of the selected line's address; of every
// address of the selected lines when there are several.
void MarkSelectedLine(Desktop& desktop, Mark mark);
// Tools "Mark as text": the addresses of the selected lines are a text, written as DEFM.
void MarkSelectedAsText(Desktop& desktop);
// Tools "Clear marks": every address code again, and no entry points nor rules, once the user
// has said yes; with several lines selected, only their addresses, without asking.
void ClearSelectedMarks(Desktop& desktop);
// Menu "Comment...": edits the text behind the first ";" of the selected line.
void EditComment(Desktop& desktop);
// Puts comment in place of the text behind the first ";" of a line, or behind the line, and
// keeps it by the line's address.
void SetLineComment(Desktop& desktop, int index, std::string_view comment);

// Tools "Trace code": traces the session, rebuilds the listing, and comments the lines where the
// flow was lost.
void TraceListing(Desktop& desktop);
// Tools "Entry point": the selected line's address is where the next trace also enters; on an
// entry point already, it is one no more. Of several lines, each line's address.
void ToggleEntryPoint(Desktop& desktop);
// Tools "Call arguments...": asks what follows a RST or CALL ("$18:string") for the next trace;
// proposes the routine of the selected line when that is a RST or CALL.
void EnterArgumentRule(Desktop& desktop);

// Menu "Go to address...": asks for an address, typed as the start address is, and selects the
// line that starts at or holds it.
void GoToAddress(Desktop& desktop);
// Menu "Find...": asks for a text and selects the next line holding it, in any case.
void FindText(Desktop& desktop);
// Menu "Find next": looks for the last text asked for again; asks first when there is none.
// After Find bytes, looks for its bytes again, from behind where they were last found.
void FindNext(Desktop& desktop);
// Tools "Find bytes...": asks for a byte pattern ("CD ?? 00") and selects the line holding the
// first byte of its next match in the loaded bytes, from the selected line's address on and
// round from the bottom of the listing.
void FindBytes(Desktop& desktop);
// Return or a double click on a line: when its item names an address in the listing (the
// target of a jump, call or restart, the address an LD takes or a DEFW holds), selects the line
// that holds it, remembering where the user was.
void FollowSelectedLine(Desktop& desktop);
// Tools "Back" and "Forward": through the places that following lines went from and to, as a
// browser goes through pages.
// A click on the memory map: selects the line that holds the address, or the nearest line
// where the listing does not reach it.
void GoToMapAddress(Desktop& desktop, uint16_t address);
void GoBack(Desktop& desktop);
void GoForward(Desktop& desktop);

// Selects the line that starts at or holds address, when there is one.
void SelectLineOf(const Desktop& desktop, uint16_t address);
// Tools "References...": lists the items that jump to, call, restart to, load from, store to or
// name the selected line's addresses, each with its line; the one chosen is selected, as
// following a line selects it.
void ListReferences(Desktop& desktop);

// Tools "Show names": the listing shows the session's names or not, and is listed again.
void ToggleShowNames(Desktop& desktop);

// Menu "Save...": writes every line of the listing to an .asm or .lst file.
void SaveListing(Desktop& desktop);
// Tools "Export source...": writes what Disassemble lists, with the marks as they are and the
// comments of the listing, as a source for pasmo (.asm) or z80asm (.z80).
void ExportSourceFile(Desktop& desktop);

// Tools "Save project...": writes the session to a project file.
void SaveProjectFile(Desktop& desktop);
// Tools "Open project...": reads a project file, loads its image (asking whether to go on when
// its size or SHA-256 differ from the project's), applies the rest, lists, and puts every
// comment back on the line of its address.
void OpenProjectFile(Desktop& desktop);
// Tools "Reopen last session": brings back the work the state folder keeps, as Open project
// brings back a project's.
void ReopenLastSession(Desktop& desktop);
// Tools "Label...": names the selected line's address, or renames it; an empty name takes the
// name away.
void EnterLabel(Desktop& desktop);
// Tools "Import symbols...": reads a symbol file into the session's names.
void ImportSymbolFile(Desktop& desktop);
// Tools "Export symbols...": writes the labels the export defines as "NAME EQU $hex" lines.
void ExportSymbolFile(Desktop& desktop);

// Menu "Disassemble", and the rebuild after a drop: lists afresh, from the start, what the last
// load stored, without the comments unless keepComments is on (a container's header fields
// keep their names). Does nothing unless the last load
// read a file.
void RebuildListing(Desktop& desktop);
// Lists as RebuildListing does, with no undo step for the comments it drops: for a command
// that recorded its own step, or a new image.
void ListAfresh(Desktop& desktop);
// Once the desktop is pictured: the colours of the listing's lines by what each lists, and the
// memory map, shown as soon as it holds more than code.
void ShowPicture(Desktop& desktop);
// Lists as RebuildListing does, keeping the comments whatever keepComments says, each on the
// line of its address.
void RebuildListingWithComments(Desktop& desktop);
// Lists as RebuildListingWithComments does, and selects the line of the address selected
// before.
void RelistInPlace(Desktop& desktop);
