// The commands that work on the listing: loading a file, marking and commenting lines, saving.
#pragma once

#include <cstdint>
#include <string_view>

// Menu "Open...": asks for a file and loads it; the listing is not rebuilt.
void OpenImage();
// Files dropped on the list: loads the first of them (droppedNames: full paths joined by LF)
// and rebuilds the listing.
void DropImage(std::string_view droppedNames);
// Copies the file's bytes into the memory image from StartAddress upward; sets LoadResult
// and LoadEnd.
void LoadImage(std::string_view path);
// What a load from start reads of the file at path: its first bytes, and the size and SHA-256
// of all it read, read once. A pipe or device that stays silent is given up.
FileStart ReadImage(std::string_view path, int32_t start);
// Takes what ReadImage gave into the session as LoadImage does, with its messages.
void TakeImage(std::string_view path, const FileStart& file);

// Pop-up "Mark as code/byte/word": sets the mark of the selected line's address.
void MarkSelectedLine(uint8_t mark);
// Tools "Clear marks": every address is listed as code again from the next Disassemble on, and
// the entry points, argument rules and traced texts are forgotten.
void ClearMarks();
// Menu "Comment...": edits the text behind the first ";" of the selected line.
void EditComment();
// Puts comment in place of the text behind the first ";" of a line, or behind the line.
void SetLineComment(int index, std::string_view comment);

// Tools "Trace code": tells code from data by following the program from StartAddress, the
// restart addresses and the entry points, stepping over the arguments of RST and CALL that the
// argument rules name, marks what it finds to be data (the user's own marks
// stay), rebuilds the listing, and comments the lines where the flow was lost.
void TraceListing();
// Tools "Entry point": the selected line's address is where the next trace also enters.
void AddEntryPoint();
// Tools "Call arguments...": asks what follows a RST or CALL ("$18:string") for the next trace;
// proposes the routine of the selected line when that is a RST or CALL.
void EnterArgumentRule();

// Menu "Go to address...": asks for an address, typed as the start address is, and selects the
// line that starts at or holds it.
void GoToAddress();
// Menu "Find...": asks for a text and selects the next line holding it, in any case.
void FindText();
// Menu "Find next": looks for the last text asked for again; asks first when there is none.
void FindNext();

// Menu "Save...": writes every line of the listing to an .asm or .lst file.
void SaveListing();
// Tools "Export source...": writes what Disassemble lists, with the marks as they are and the
// comments of the listing, as a source for pasmo (.asm) or z80asm (.z80).
void ExportSourceFile();
// Tools "Where-from comments": turns the export's "; from ..." on the labels on or off.
void ToggleWhereFromComments();

// Tools "Save project...": writes the image's name, size and SHA-256, the start address, the
// layout, the marks, texts, entry points, argument rules, labels and comments to a project file.
void SaveProjectFile();
// Tools "Open project...": reads a project file, loads its image (asking whether to go on when
// its size or SHA-256 differ from the project's), applies the rest, lists, and puts every
// comment back on the line of its address.
void OpenProjectFile();
// Tools "Keep comments when disassembling": turns keeping comments on or off.
void ToggleKeepComments();
// Tools "Label...": names the selected line's address, or renames it.
void EnterLabel();
// Tools "Import symbols...": reads a symbol file into Labels.
void ImportSymbolFile();
// Tools "Export symbols...": writes the labels the export defines as "NAME EQU $hex" lines.
void ExportSymbolFile();

// Menu "Disassemble", and the rebuild after a drop: lists afresh, from StartAddress, what the
// last load stored, without the comments unless KeepComments is on. Does nothing unless the last
// load read a file.
void RebuildListing();
// Lists as RebuildListing does, keeping Comments whatever KeepComments says, and puts each
// comment back on the line of its address.
void RebuildListingWithComments();
