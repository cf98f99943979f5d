// A project: what the user taught the program about one image, kept in a text file that diffs
// and merges well. One statement a line, in a fixed order; reading refuses any line it does not
// know, with its number, and gives nothing back then.
//
//   quorvane-project 1
//   image "roms/game.rom"          the image, relative to the project's folder when possible
//   size 16384
//   sha256 3f5a...                 64 lowercase hex digits
//   loader msx-rom                 the loader that reads the image; none for raw bytes
//   start $8000                    a start outside memory in signed decimal: -5, 70000
//   layout bytes-after-address     or bytes-as-comments, no-bytes
//   mark byte $8000-$80FF          the user's marks (code, byte, word), one range a line
//   traced word $8100-$811F        the marks the last trace set (byte, word)
//   text $8120-$812F               the texts the last trace found (written as DEFM)
//   user-text $8040-$804F          the texts the user marked (DEFM too), on the user's byte marks
//   entry $8200
//   arguments $0008:byte           what follows a RST or CALL, as Call arguments takes it
//   label $8000 START              a name of an address; an address may have several
//   comment $8003 "Wait for a key"
//
// The statements stand in this order; the header, image, size, sha256, start and layout once
// each, the loader at most once. Ranges ("$8000" for one address)
// go by address without overlapping, labels and comments by address (one comment an address),
// entries and rules in the user's order. A trace leaves the user's marks alone: a traced range
// on a user's mark is refused, and so is a user's text off the user's byte marks. The trace's
// texts may stand on anything: a mark set later leaves them, and only byte data shows them. A line may end in CR LF; the last needs its line end.
// A UTF-8 byte-order mark before the first line is skipped.
// Strings are in double quotes, with \\, \", \t, \n, \r and \xHH for any other byte below
// $20 and for bytes that are not UTF-8 (a path may hold such bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code_trace.h"
#include "engine/listing_line.h"
#include "engine/memory_image.h"
#include "engine/source_export.h"
#include "engine/source_labels.h"
#include "formats/container.h"
#include "workspace/value_text.h"

struct MarkedRange {
  AddressRange range;
  Mark mark;
  bool operator==(const MarkedRange&) const = default;
};

struct Project {
  std::string imagePath;  // as written in the file
  uint64_t imageSize = 0;
  std::string imageSha256;  // 64 lowercase hex digits
  Container loader = Container::Raw;  // which loader reads the image
  int32_t start = 0;
  LineFormat format = FormatBytesAfterAddress;
  std::vector<MarkedRange> userMarks;    // by address, no two overlapping
  std::vector<MarkedRange> tracedMarks;  // by address, no two overlapping
  std::vector<AddressRange> texts;       // by address
  std::vector<AddressRange> userTexts;   // by address
  std::vector<uint16_t> entries;         // in the order the user gave them
  std::vector<CallArguments> arguments;  // in the order the user gave them
  SymbolTable labels;
  CommentMap comments;
  bool operator==(const Project&) const = default;
};

// The project as text, every line ended by LF.
std::string WriteProjectText(const Project& project);
// Fills project from text; on any fault leaves project as it was and sets error to one line
// that starts "line N: ".
bool ReadProjectText(std::string_view text, Project& project, std::string& error);

// The image a project names, as the program opens it: a relative path is taken from the
// project's folder. Paths are split at '/' alone, as the file system splits them: a backslash
// is a character of a name.
std::string ProjectImagePath(const std::string& written, const std::string& projectPath);

// Between the session's state and a project's ranges, for the desktop program and the batch
// tool alike.
// The runs of the addresses given that share one mark in image, by address.
std::vector<MarkedRange> MarkRuns(const MemoryImage& image, const AddressSet& addresses);
// The runs of the addresses given, by address.
std::vector<AddressRange> AddressRuns(const AddressSet& addresses);
// Marks the ranges in image, and adds their addresses to marked.
void ApplyMarkedRanges(const std::vector<MarkedRange>& ranges, MemoryImage& image,
                       AddressSet& marked);
AddressSet AddressesIn(const std::vector<AddressRange>& ranges);
