// A range of the memory image written as an assembler source that assembles back to the same
// bytes: an ORG line, then one statement a line with labels at the targets of jumps and calls.
// Whatever the dialect's assembler would give other bytes for goes out as DEFB, with the
// instruction in a comment. Neighbouring data of one kind shares a statement: fill as DEFS,
// bytes and words as lists, a text as DEFM with the line ends and zero that end it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/memory_image.h"
#include "engine/source_dialect.h"
#include "engine/source_labels.h"

// The user's comments on the listing, by the address of the line they were put on.
using CommentMap = std::map<uint16_t, std::string>;

struct ExportOptions {
  Dialect dialect = Dialect::Pasmo;
  LabelChoice labels = LabelChoice::Code;
  const CommentMap* comments = nullptr;  // none when null
  // The characters of texts, which runs of byte data write as DEFM "..."; none when null.
  const AddressSet* texts = nullptr;
  // The user's names, which the export defines and uses before its own "L" names: at the
  // statement of their address, or as "NAME: EQU $hex" below the ORG line where no statement
  // starts there. An address with a name of the user's gets no "L" name; an "L" name that the
  // user gave another address is taken by the export as "L8000_" (one "_" more for each clash).
  const SymbolTable* names = nullptr;
  // "; from L8000+3, L8040" on the label line of each statement that others name: the nearest
  // label at or above each item that names it, and how far below that label the item starts.
  bool whereFromComments = false;
};

// Takes each line of the source, without a line end.
using SourceLineSink = std::function<void(std::string_view line)>;

struct ExportedLabel {
  std::string name;
  uint16_t address;
};

// Every label the export of the same pieces with the same options defines, by address: the
// user's names and the "L" names it makes.
std::vector<ExportedLabel> ExportLabels(const MemoryImage& image,
                                        std::span<const ListedSpan> pieces,
                                        const ExportOptions& options);
std::vector<ExportedLabel> ExportLabels(const MemoryImage& image, int32_t start, int32_t end,
                                        const ExportOptions& options);

// Writes the source of each piece into sink, in address order (the pieces apart), after an ORG
// of its own: the items from its start up to, not including, its end (the range driver's
// range). An item that runs past the end of its piece goes out as the bytes inside it. Labels
// cover every piece, so a jump from one piece into another names its target. A name of the
// user's where no statement starts is defined below the ORG of the piece that holds its
// address, or of the first piece when none does; where-from comments name the places in every
// piece.
void ExportSource(const MemoryImage& image, std::span<const ListedSpan> pieces,
                  const ExportOptions& options, const SourceLineSink& sink);
// The source of the one range from start to end.
void ExportSource(const MemoryImage& image, int32_t start, int32_t end,
                  const ExportOptions& options, const SourceLineSink& sink);
