// The state of a session: the memory image with its marks, the layout of the next listing,
// where files load and listings start, what the last load did, which directory the file
// requesters offer, what Find looked for last, the user's comments on the listing and names of
// addresses. Set at start-up; only a project file keeps any of it between runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/code_trace.h"
#include "engine/listing_line.h"
#include "engine/memory_image.h"
#include "engine/source_export.h"

extern MemoryImage Image;         // written by loading, never cleared; marks by the user
// The addresses whose mark in Image the user set; the other marks are the last trace's.
extern AddressSet UserMarked;
// Where the user says the program is entered, and what follows which RST or CALL, for the
// next trace.
extern std::vector<uint16_t> EntryPoints;
extern std::vector<CallArguments> ArgumentRules;
// The characters of the texts the last trace found, which the export writes as DEFM.
extern AddressSet TracedTexts;
extern LineFormat ListingFormat;  // the layout the next Disassemble lists in
extern int32_t StartAddress;      // any 32-bit value the start-address entry yields
// The last load: the file's size in bytes, LoadNone before any load or after a failed open,
// LoadFolder for a folder.
extern int32_t LoadResult;
// The file the last load read; "" before any load or after one that read nothing.
extern std::string ImagePath;
// The size and SHA-256 of the bytes the last load read, the whole file's where memory held only
// its start: what a project records of its image, whatever the file holds by then.
extern uint64_t ImageSize;
extern std::string ImageSha256;
// The symbol files imported: with the image and the project, files that no command writes over.
extern std::vector<std::string> SymbolFilesRead;
// The address behind the last byte the last load stored (up to 65536): the end of the listing.
extern int32_t LoadEnd;
extern std::string LastDirectory;  // ends in a path separator
extern std::string LastFindText;   // what Find last looked for; "" before the first Find
// The comments "Comment..." put on the listing's lines, by the address of the line; they go
// with the listing, so a new listing starts without any.
extern CommentMap Comments;
// The names the user gave addresses or imported from a symbol file: the labels of the export.
extern SymbolTable Labels;
// Tools "Keep comments when disassembling": Disassemble and Trace code put Comments back on the
// new listing instead of forgetting them. Off at start.
extern bool KeepComments;
// Tools "Where-from comments": the export says on each label where it is reached from. Off at
// start.
extern bool WhereFromComments;
// The project file last opened or saved; "" before either.
extern std::string ProjectPath;

constexpr int32_t LoadNone = -1;
constexpr int32_t LoadFolder = -2;

// The start values: a zeroed image with every address marked as code and no mark the user's,
// no entry points, argument rules, traced texts, comments nor labels, comments not kept, no
// project, the layout with bytes after the address, and LastDirectory the given directory, with
// a separator at its end.
void ResetSettings(const std::string& currentDirectory);
