// The batch tool's command line: options, addresses and ranges.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/code_trace.h"
#include "engine/listing_line.h"
#include "engine/memory_image.h"
#include "engine/source_dialect.h"
#include "engine/source_labels.h"
#include "formats/container.h"

struct MarkRange {
  uint16_t first;
  uint16_t last;  // inclusive
  Mark mark;
};

struct CommandLine {
  bool help = false;
  int32_t start = 0;
  bool startGiven = false;
  // The loader that reads FILE; none with "auto", where its content and name decide.
  std::optional<Container> input = Container::Raw;
  bool inputGiven = false;
  LineFormat format = FormatBytesAfterAddress;
  bool formatGiven = false;
  std::optional<Dialect> exportDialect;  // an assembler source instead of the listing
  LabelChoice labels = LabelChoice::Code;
  bool whereFromComments = false;  // "; from L8000+3" on the labels of the export
  std::vector<MarkRange> marks;  // in the order given: a later range wins
  bool trace = false;            // tell code from data before listing
  bool traceReport = false;      // and say on standard error where the flow was lost and why
  bool noNames = false;          // the listing without the session's names
  bool xref = false;             // "; from $8003 $8010" on the lines that items refer to
  std::vector<uint16_t> entries;
  std::vector<CallArguments> arguments;
  std::string file;  // empty with a project, which names the image
  bool hasOutput = false;
  std::string output;
  std::string project;     // a project file to list or export, "" for none
  std::string symbols;     // a symbol file whose names label the export, "" for none
  std::string symbolsOut;  // where the export's labels go as "NAME EQU $hex", "" for nowhere
};

// Fills commandLine from the arguments; on a usage error returns false with error set to a
// line that names the problem and the argument.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine,
                      std::string& error);

extern const char* const Usage;

// Why --start is refused with a file in format, which says where it loads.
std::string StartRefusal(Container format);
