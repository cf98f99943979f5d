#include "cli/command_line.h"

#include <array>
#include <optional>
#include <string_view>

#include "engine/listing_line.h"
#include "engine/memory_image.h"
#include "workspace/address_text.h"
#include "workspace/argument_rule.h"

const char* const Usage =
    "Usage: quorvane-cli [options] FILE\n"
    "       quorvane-cli [options] --project PROJECT\n"
    "Lists the Z80 machine code in FILE, loaded as raw bytes at the start address.\n"
    "\n"
    "  --start ADDR        load address and start of the listing (default 0)\n"
    "  --format NAME       no-bytes | bytes-as-comments | bytes-after-address (default)\n"
    "  --byte RANGE        list these addresses as byte data (DEFB)\n"
    "  --word RANGE        list these addresses as word data (DEFW)\n"
    "  --code RANGE        list these addresses as instructions again\n"
    "  --export DIALECT    write an assembler source instead: pasmo | z80asm\n"
    "  --labels KIND       with --export or --symbols-out: code (default) labels the\n"
    "                      targets of jumps, calls and restarts; data also the\n"
    "                      addresses that loads and DEFW words name\n"
    "  --xref-comments     with --export: each label says where it is reached from,\n"
    "                      as \"; from L8000+3, L8040\"\n"
    "  --trace             tell code from data: follow the program from the start address,\n"
    "                      the restart addresses and $0066 in range and the --entry\n"
    "                      addresses, and list as data what no path reaches and does not\n"
    "                      read as code; --byte, --word and --code still win, and a --code\n"
    "                      range is entered at its first address\n"
    "  --entry ADDR        with --trace: the program is also entered at ADDR\n"
    "  --rst N:ARGS        with --trace: RST N, or CALL N, is followed by ARGS, which the\n"
    "                      routine steps over: byte, word, bytes:COUNT, or string (up to\n"
    "                      and including a zero byte)\n"
    "  --trace-report      with --trace: list on standard error where the flow was lost\n"
    "  --project PROJECT   list or export what a project file of the desktop program\n"
    "                      describes: its image, start, layout, marks, trace, labels and\n"
    "                      comments; the options given beside it change or add to these\n"
    "  --symbols FILE      with --export or --symbols-out: the names of a symbol file\n"
    "                      (NAME EQU value, name = value) label their addresses\n"
    "  --symbols-out FILE  write the labels of the export as NAME EQU $hex lines\n"
    "  -o, --output FILE   write the listing there instead of standard output\n"
    "  -h, --help          show this help\n"
    "\n"
    "ADDR is decimal, or hexadecimal after \"$\" or \"#\" (0 to 65535).\n"
    "RANGE is ADDR or FIRST-LAST, both inclusive.\n";

namespace {

struct FormatName {
  std::string_view name;
  LineFormat format;
};

constexpr std::array<FormatName, 3> FormatNames = {{
    {"no-bytes", FormatNoBytes},
    {"bytes-as-comments", FormatBytesAsComments},
    {"bytes-after-address", FormatBytesAfterAddress},
}};

struct LabelName {
  std::string_view name;
  LabelChoice labels;
};

constexpr std::array<LabelName, 2> LabelNames = {{
    {"code", LabelChoice::Code},
    {"data", LabelChoice::CodeAndData},
}};

struct MarkOption {
  std::string_view option;
  Mark mark;
};

constexpr std::array<MarkOption, 3> MarkOptions = {{
    {"--byte", MarkByte},
    {"--word", MarkWord},
    {"--code", MarkCode},
}};

// The desktop entry reads a lone "$" or "#" as 0; here an address needs a digit.
bool HasDigits(std::string_view text) {
  return !text.empty() && !(text.size() == 1 && (text[0] == '$' || text[0] == '#'));
}

std::optional<uint16_t> ReadAddress(std::string_view text) {
  const std::optional<AddressValue> value = ParseAddressText(text);
  if (!value || value->above16Bits || !HasDigits(text)) return std::nullopt;
  return static_cast<uint16_t>(value->wrapped);
}

std::optional<MarkRange> ReadRange(std::string_view text, Mark mark) {
  const std::size_t dash = text.find('-');
  const std::optional<uint16_t> first = ReadAddress(text.substr(0, dash));
  const std::optional<uint16_t> last =
      dash == std::string_view::npos ? first : ReadAddress(text.substr(dash + 1));
  if (!first || !last || *first > *last) return std::nullopt;
  return MarkRange{*first, *last, mark};
}

std::optional<LineFormat> ReadFormat(std::string_view text) {
  for (const FormatName& entry : FormatNames) {
    if (entry.name == text) return entry.format;
  }
  return std::nullopt;
}

std::optional<LabelChoice> ReadLabels(std::string_view text) {
  for (const LabelName& entry : LabelNames) {
    if (entry.name == text) return entry.labels;
  }
  return std::nullopt;
}

const MarkOption* FindMarkOption(std::string_view option) {
  for (const MarkOption& entry : MarkOptions) {
    if (entry.option == option) return &entry;
  }
  return nullptr;
}

// The options that only tell the trace something.
bool NeedsTrace(std::string_view option) {
  return option == "--entry" || option == "--rst" || option == "--trace-report";
}

// The options whose value is a file name, and where it goes.
struct FileOption {
  std::string_view option;
  std::string CommandLine::*file;
};

const std::array<FileOption, 3> FileOptions = {{
    {"--project", &CommandLine::project},
    {"--symbols", &CommandLine::symbols},
    {"--symbols-out", &CommandLine::symbolsOut},
}};

const FileOption* FindFileOption(std::string_view option) {
  for (const FileOption& entry : FileOptions) {
    if (entry.option == option) return &entry;
  }
  return nullptr;
}

bool TakesValue(std::string_view option) {
  return option == "--start" || option == "--format" || option == "--export" ||
         option == "--labels" || option == "-o" || option == "--output" || option == "--entry" ||
         option == "--rst" || FindMarkOption(option) != nullptr ||
         FindFileOption(option) != nullptr;
}

// Applies one option with its value; false with error set when the value is not valid.
bool ApplyOption(std::string_view option, const std::string& value, CommandLine& commandLine,
                 std::string& error) {
  if (option == "--start") {
    const std::optional<uint16_t> start = ReadAddress(value);
    if (!start) error = "bad address for --start: '" + value + "' (0 to 65535, $hex or #hex)";
    if (start) commandLine.start = *start;
    commandLine.startGiven = true;
    return start.has_value();
  }
  if (option == "--format") {
    const std::optional<LineFormat> format = ReadFormat(value);
    if (!format) {
      error = "unknown format '" + value +
              "' (no-bytes, bytes-as-comments or bytes-after-address)";
    }
    if (format) commandLine.format = *format;
    commandLine.formatGiven = true;
    return format.has_value();
  }
  if (option == "--export") {
    commandLine.exportDialect = FindDialect(value);
    if (!commandLine.exportDialect) error = "unknown dialect '" + value + "' (pasmo or z80asm)";
    return commandLine.exportDialect.has_value();
  }
  if (option == "--labels") {
    const std::optional<LabelChoice> labels = ReadLabels(value);
    if (!labels) error = "unknown labels '" + value + "' (code or data)";
    if (labels) commandLine.labels = *labels;
    commandLine.labelsGiven = true;
    return labels.has_value();
  }
  if (option == "-o" || option == "--output") {
    if (value.empty()) {
      error = "empty file name given for " + std::string(option);
      return false;
    }
    commandLine.hasOutput = true;
    commandLine.output = value;
    return true;
  }
  if (const FileOption* fileOption = FindFileOption(option)) {
    if (value.empty()) error = "empty file name given for " + std::string(option);
    commandLine.*(fileOption->file) = value;
    return !value.empty();
  }
  if (option == "--entry") {
    const std::optional<uint16_t> entry = ReadAddress(value);
    if (!entry) error = "bad address for --entry: '" + value + "' (0 to 65535, $hex or #hex)";
    if (entry) commandLine.entries.push_back(*entry);
    return entry.has_value();
  }
  if (option == "--rst") {
    const std::optional<CallArguments> rule = ParseArgumentRule(value);
    if (!rule) {
      error = "bad rule for --rst: '" + value +
              "' (N:byte, N:word, N:bytes:COUNT or N:string, COUNT 1 to 256)";
    }
    if (rule) commandLine.arguments.push_back(*rule);
    return rule.has_value();
  }
  const std::optional<MarkRange> range = ReadRange(value, FindMarkOption(option)->mark);
  if (!range) error = "bad range for " + std::string(option) + ": '" + value + "'";
  if (range) commandLine.marks.push_back(*range);
  return range.has_value();
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine,
                      std::string& error) {
  commandLine.format = FormatBytesAfterAddress;
  std::vector<std::string> files;
  std::string traceOption;  // the last option given that needs --trace
  bool optionsEnded = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      commandLine.help = true;
      return true;
    }
    if (argument == "--xref-comments") {
      commandLine.whereFromComments = true;
      continue;
    }
    if (argument == "--trace" || argument == "--trace-report") {
      (argument == "--trace" ? commandLine.trace : commandLine.traceReport) = true;
      if (NeedsTrace(argument)) traceOption = argument;
      continue;
    }
    // Long options also take their value after "=": --start=$8000.
    const std::size_t equals = argument.find('=');
    const std::string option = argument.substr(0, equals);
    if (!TakesValue(option)) {
      error = "unknown option '" + argument + "'";
      return false;
    }
    if (equals != std::string::npos && !option.starts_with("--")) {
      error = "unknown option '" + argument + "' (a short option takes its value as the next "
              "argument)";
      return false;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (index + 1 < arguments.size()) {
      value = arguments[++index];
    } else {
      error = "option '" + option + "' needs a value";
      return false;
    }
    if (!ApplyOption(option, value, commandLine, error)) return false;
    if (NeedsTrace(option)) traceOption = option;
  }
  if (!traceOption.empty() && !commandLine.trace) {
    error = "option '" + traceOption + "' needs --trace";
    return false;
  }
  // A source has no layout, and a listing no labels: say so rather than ignore the option.
  if (commandLine.exportDialect && commandLine.formatGiven) {
    error = "--format lays out the listing, not an exported source";
    return false;
  }
  if (!commandLine.exportDialect && commandLine.whereFromComments) {
    error = "--xref-comments needs --export";
    return false;
  }
  const bool labelsExported = commandLine.exportDialect || !commandLine.symbolsOut.empty();
  if (!labelsExported && commandLine.labelsGiven) {
    error = "--labels needs --export or --symbols-out";
    return false;
  }
  if (!labelsExported && !commandLine.symbols.empty()) {
    error = "--symbols needs --export or --symbols-out";
    return false;
  }
  // A project names its image.
  if (!commandLine.project.empty()) {
    if (files.empty()) return true;
    error = "the project names the image: no input file with --project";
    return false;
  }
  if (files.size() != 1) {
    error = files.empty() ? "no input file given" : "more than one input file given";
    return false;
  }
  if (files.front().empty()) {
    error = "empty file name given for FILE";
    return false;
  }
  commandLine.file = files.front();
  return true;
}
