/*
 * Turns the program's argument list into a CommandLine, using one table of options that also
 * builds the usage text. ParseCommandLine walks the arguments and looks each one up with
 * FindOption. It takes the value either after "=" or from the next argument, and hands it to that
 * option's apply function, which fills in the CommandLine or sets the error. It also records which
 * table entries were given. Only after the last argument does it check what the options need and
 * how they fit together: --trace first, then the RequirementChecks table, then the project, input,
 * start and file rules.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string_view>

#include "engine/listing_line.h"
#include "engine/memory_image.h"
#include "workspace/value_text.h"

namespace {

// Maps the word given to --format onto a LineFormat; ReadFormat searches it for an exact,
// case-sensitive match.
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

// "data" selects CodeAndData, so code targets are still labelled along with the data addresses.
constexpr std::array<LabelName, 2> LabelNames = {{
    {"code", LabelChoice::Code},
    {"data", LabelChoice::CodeAndData},
}};

// Returns nullopt for any word not in the table, including the empty string, and ApplyFormat turns
// that into an error.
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

// Each option reads its value into the command line with one of these; false with error set
// when the value is not valid. option is the name as given ("-o" or "--output"); a switch
// ignores the value, which is empty.
using ApplyValue = bool (*)(std::string_view option, const std::string& value,
                            CommandLine& commandLine, std::string& error);

// The option name is passed on so the address reader's message can say which option was wrong.
// startGiven is what lets ParseCommandLine later refuse --start with a non-raw container.
bool ApplyStart(std::string_view option, const std::string& value, CommandLine& commandLine,
                std::string& error) {
  const Read<uint16_t> start = ReadOptionAddress(value, option);
  if (!start) error = start.error();
  if (start) commandLine.start = *start;
  commandLine.startGiven = true;
  return static_cast<bool>(start);
}

// inputGiven is set even for "auto", so "--input auto" is still refused beside --project.
bool ApplyInput(std::string_view, const std::string& value, CommandLine& commandLine,
                std::string& error) {
  commandLine.inputGiven = true;
  // A nullopt input means the container is detected, so "auto" explicitly restores the default.
  if (value == "auto") {
    commandLine.input = std::nullopt;
    return true;
  }
  commandLine.input = ContainerByName(value);
  if (!commandLine.input) {
    error = "unknown input '" + value + "' (auto, raw, msx-rom, bload, com, sna, z80, tap or hex)";
  }
  return commandLine.input.has_value();
}

bool ApplyFormat(std::string_view, const std::string& value, CommandLine& commandLine,
                 std::string& error) {
  const std::optional<LineFormat> format = ReadFormat(value);
  if (!format) {
    error = "unknown format '" + value + "' (no-bytes, bytes-as-comments or bytes-after-address)";
  }
  if (format) commandLine.format = *format;
  commandLine.formatGiven = true;
  return format.has_value();
}

// Unlike the other value options, this records no "given" flag; a failed lookup leaves
// exportDialect empty, as if --export had not been given.
bool ApplyExport(std::string_view, const std::string& value, CommandLine& commandLine,
                 std::string& error) {
  commandLine.exportDialect = FindDialect(value);
  if (!commandLine.exportDialect) error = "unknown dialect '" + value + "' (pasmo or z80asm)";
  return commandLine.exportDialect.has_value();
}

bool ApplyLabels(std::string_view, const std::string& value, CommandLine& commandLine,
                 std::string& error) {
  const std::optional<LabelChoice> labels = ReadLabels(value);
  if (!labels) error = "unknown labels '" + value + "' (code or data)";
  if (labels) commandLine.labels = *labels;
  return labels.has_value();
}

// hasOutput marks that a file was named; an empty name is refused, so it never silently falls back
// to standard output.
bool ApplyOutput(std::string_view option, const std::string& value, CommandLine& commandLine,
                 std::string& error) {
  if (value.empty()) {
    error = "empty file name given for " + std::string(option);
    return false;
  }
  commandLine.hasOutput = true;
  commandLine.output = value;
  return true;
}

// One instance per string member: --project, --symbols and --symbols-out share this body. The
// empty value is stored before failing, but parsing then stops.
template <std::string CommandLine::*File>
bool ApplyFile(std::string_view option, const std::string& value, CommandLine& commandLine,
               std::string& error) {
  if (value.empty()) error = "empty file name given for " + std::string(option);
  commandLine.*File = value;
  return !value.empty();
}

// Each --entry adds another address, in the order given, and repeats are kept.
bool ApplyEntry(std::string_view option, const std::string& value, CommandLine& commandLine,
                std::string& error) {
  const Read<uint16_t> entry = ReadOptionAddress(value, option);
  if (!entry) error = entry.error();
  if (entry) commandLine.entries.push_back(*entry);
  return static_cast<bool>(entry);
}

bool ApplyRule(std::string_view option, const std::string& value, CommandLine& commandLine,
               std::string& error) {
  const Read<CallArguments> rule = ReadOptionRule(value, option);
  if (!rule) error = rule.error();
  if (rule) commandLine.arguments.push_back(*rule);
  return static_cast<bool>(rule);
}

// One instance per mark kind. Each range is appended as first, last and mark, so a later --byte,
// --word or --code range comes after an earlier one in marks.
template <Mark RangeMark>
bool ApplyRange(std::string_view option, const std::string& value, CommandLine& commandLine,
                std::string& error) {
  const Read<AddressRange> range = ReadOptionRange(value, option);
  if (!range) error = range.error();
  if (range) commandLine.marks.push_back({range->first, range->last, RangeMark});
  return static_cast<bool>(range);
}

// Sets the switch named by the member pointer; giving it twice changes nothing.
template <bool CommandLine::*Switch>
bool ApplySwitch(std::string_view, const std::string&, CommandLine& commandLine, std::string&) {
  commandLine.*Switch = true;
  return true;
}

// What an option needs beside it, checked once every option is read.
enum class Requirement : uint8_t {
  // Needs nothing; Trace options are checked on their own in ParseCommandLine, not through
  // RequirementChecks.
  None,
  Trace,      // --trace
  Listing,    // no --export: it lays out the listing
  Export,     // --export
  LabelsOut,  // --export or --symbols-out: something that writes labels
};

struct Option {
  std::string_view shortName;    // "-o", or none
  std::string_view name;         // "--output"
  std::string_view placeholder;  // the value as the usage names it; none for a switch
  std::string_view help;         // the usage's lines for it, apart by "\n"
  // Called with the name as typed, so messages show "-o" or "--output" as the user wrote it.
  ApplyValue apply;
  Requirement requirement = Requirement::None;
};

// Every option, in the order of the usage.
constexpr Option Options[] = {
    {"", "--input", "FORMAT",
     "how FILE is read: raw (default) | msx-rom | bload | com | sna |\n"
     "z80 | tap | hex, or auto (the content decides, else the name);\n"
     "a format other than raw says where its bytes load and where\n"
     "the program is entered, and its header is listed as data",
     ApplyInput},
    {"", "--start", "ADDR", "load address and start of the listing (default 0); raw only",
     ApplyStart},
    {"", "--format", "NAME", "no-bytes | bytes-as-comments | bytes-after-address (default)",
     ApplyFormat, Requirement::Listing},
    {"", "--byte", "RANGE", "list these addresses as byte data (DEFB)", ApplyRange<MarkByte>},
    {"", "--word", "RANGE", "list these addresses as word data (DEFW)", ApplyRange<MarkWord>},
    {"", "--code", "RANGE", "list these addresses as instructions again", ApplyRange<MarkCode>},
    {"", "--export", "DIALECT", "write an assembler source instead: pasmo | z80asm",
     ApplyExport},
    {"", "--labels", "KIND",
     "with --export or --symbols-out: code (default) labels the\n"
     "targets of jumps, calls and restarts; data also the\n"
     "addresses that loads and DEFW words name",
     ApplyLabels, Requirement::LabelsOut},
    {"", "--xref-comments", "",
     "with --export: each label says where it is reached from,\n"
     "as \"; from L8000+3, L8040\"",
     ApplySwitch<&CommandLine::whereFromComments>, Requirement::Export},
    {"", "--trace", "",
     "tell code from data: follow the program from the start address,\n"
     "the restart addresses and $0066 in range and the --entry\n"
     "addresses, and list as data what no path reaches and does not\n"
     "read as code; --byte, --word and --code still win, and a --code\n"
     "range is entered at its first address",
     ApplySwitch<&CommandLine::trace>},
    {"", "--entry", "ADDR", "with --trace: the program is also entered at ADDR", ApplyEntry,
     Requirement::Trace},
    {"", "--rst", "N:ARGS",
     "with --trace: RST N, or CALL N, is followed by ARGS, which the\n"
     "routine steps over: byte, word, bytes:COUNT, or string (up to\n"
     "and including a zero byte)",
     ApplyRule, Requirement::Trace},
    {"", "--trace-report", "",
     "with --trace: list on standard error where the flow was lost,\n"
     "then each region of the range with what decided it",
     ApplySwitch<&CommandLine::traceReport>, Requirement::Trace},
    {"", "--no-names", "",
     "list without names: a traced listing, or one with the names of\n"
     "a project, then shows numbers only, as one with no names does",
     ApplySwitch<&CommandLine::noNames>, Requirement::Listing},
    {"", "--xref", "",
     "each line that items refer to (jump, call, restart, load, store\n"
     "or name its address) ends in \"; from $8003 $8010\"",
     ApplySwitch<&CommandLine::xref>, Requirement::Listing},
    {"", "--project", "PROJECT",
     "list or export what a project file of the desktop program\n"
     "describes: its image, start, layout, marks, trace, labels and\n"
     "comments; the options given beside it change or add to these",
     ApplyFile<&CommandLine::project>},
    {"", "--symbols", "FILE",
     "with --export or --symbols-out: the names of a symbol file\n"
     "(NAME EQU value, name = value) label their addresses",
     ApplyFile<&CommandLine::symbols>, Requirement::LabelsOut},
    {"", "--symbols-out", "FILE", "write the labels of the export as NAME EQU $hex lines",
     ApplyFile<&CommandLine::symbolsOut>},
    {"-o", "--output", "FILE", "write the listing there instead of standard output",
     ApplyOutput},
    {"-h", "--help", "", "show this help", ApplySwitch<&CommandLine::help>},
};

using OptionsGiven = std::array<bool, std::size(Options)>;

// The requirements that are checked in one go, in this order, each for the options in the
// order of the usage; --trace is checked before them, for the last option given that needs it.
struct RequirementCheck {
  Requirement requirement;
  // Judged on the finished CommandLine, so the order of options on the command line never matters.
  bool (*met)(const CommandLine& commandLine);
  std::string_view complaint;  // behind the option's name
};

// A source has no layout, and a listing no labels: say so rather than ignore the option.
constexpr RequirementCheck RequirementChecks[] = {
    {Requirement::Listing,
     [](const CommandLine& commandLine) { return !commandLine.exportDialect.has_value(); },
     " lays out the listing, not an exported source"},
    {Requirement::Export,
     [](const CommandLine& commandLine) { return commandLine.exportDialect.has_value(); },
     " needs --export"},
    {Requirement::LabelsOut,
     [](const CommandLine& commandLine) {
       // A non-empty symbolsOut is the only sign that --symbols-out was given.
       return commandLine.exportDialect || !commandLine.symbolsOut.empty();
     },
     " needs --export or --symbols-out"},
};

// Matches either the exact long name or the short name; entries with no short name never match on
// it.
const Option* FindOption(std::string_view name) {
  for (const Option& option : Options) {
    if (option.name == name || (!option.shortName.empty() && option.shortName == name)) {
      return &option;
    }
  }
  return nullptr;
}

// Checks run in table order, and within a failing check the first given option in usage order is
// reported. For example, --format together with --export yields "--format lays out the listing,
// not an exported source". Only one error is produced.
bool MeetsRequirements(const CommandLine& commandLine, const OptionsGiven& given,
                       std::string& error) {
  for (const RequirementCheck& check : RequirementChecks) {
    if (check.met(commandLine)) continue;
    for (std::size_t index = 0; index < std::size(Options); ++index) {
      if (!given[index] || Options[index].requirement != check.requirement) continue;
      error = std::string(Options[index].name) + std::string(check.complaint);
      return false;
    }
  }
  return true;
}

// The usage is made from the table while the program is built: constant data, nothing is made
// at start-up.
constexpr std::string_view UsageHead =
    "Usage: quorvane-cli [options] FILE\n"
    "       quorvane-cli [options] --project PROJECT\n"
    "Lists the Z80 machine code in FILE, loaded as raw bytes at the start address or\n"
    "where the container file that --input names says.\n"
    "\n";
constexpr std::string_view UsageTail =
    "\n"
    "ADDR is decimal, or hexadecimal after \"$\" or \"#\" (0 to 65535).\n"
    "RANGE is ADDR or FIRST-LAST, both inclusive.\n";
// Column where help text starts; the static_assert below keeps every name column shorter, so at
// least one space always separates it from the help.
constexpr std::size_t HelpColumn = 22;

// For example, "-o" gives "  -o, --output FILE", which is 19 characters and is padded with 3
// spaces to reach column 22.
constexpr std::string OptionNames(const Option& option) {
  std::string names = "  ";
  if (!option.shortName.empty()) names += std::string(option.shortName) + ", ";
  names += option.name;
  if (!option.placeholder.empty()) names += " " + std::string(option.placeholder);
  return names;
}

static_assert(std::ranges::all_of(
    Options, [](const Option& option) { return OptionNames(option).size() < HelpColumn; }));

// Each "\n" inside an option's help is followed by HelpColumn spaces, so its continuation lines
// line up under the first.
constexpr std::string UsageText() {
  std::string text(UsageHead);
  for (const Option& option : Options) {
    const std::string names = OptionNames(option);
    text += names + std::string(HelpColumn - names.size(), ' ');
    for (char character : option.help) {
      text += character;
      if (character == '\n') text += std::string(HelpColumn, ' ');
    }
    text += '\n';
  }
  return text + std::string(UsageTail);
}

// A constexpr std::string cannot outlive constant evaluation, so the text is copied into an array
// one longer than its size. The value-initialised last element is the terminating zero.
constexpr auto UsageCharacters = [] {
  std::array<char, UsageText().size() + 1> characters{};
  std::ranges::copy(UsageText(), characters.begin());
  return characters;
}();

}  // namespace

// Points into that static array, so it is valid for the whole program and needs no start-up work.
const char* const Usage = UsageCharacters.data();

// Shared message for a --start that a container's own load address would override.
std::string StartRefusal(Container format) {
  return "--start moves only a raw file: a " + std::string(ContainerName(format)) +
         " file says where its bytes load";
}

// Only format gets a default here; every other field keeps whatever the caller's CommandLine
// already holds. Returns false on the first error it finds.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine,
                      std::string& error) {
  commandLine.format = FormatBytesAfterAddress;
  std::vector<std::string> files;
  OptionsGiven given{};
  std::string traceOption;  // the last option given that needs --trace
  bool optionsEnded = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    // A lone "-", an empty argument or anything not starting with '-' counts as a file, as does
    // everything after "--".
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Long options also take their value after "=": --start=$8000.
    const std::size_t equals = argument.find('=');
    // With no "=", npos makes this the whole argument.
    const std::string name = argument.substr(0, equals);
    const Option* option = FindOption(name);
    const bool takesValue = option && !option->placeholder.empty();
    // A switch written with "=value", such as "--trace=1", is reported as an unknown option.
    if (!option || (equals != std::string::npos && !takesValue)) {
      error = "unknown option '" + argument + "'";
      return false;
    }
    // "-o=out" is refused: short options take their value only from the next argument.
    if (equals != std::string::npos && !name.starts_with("--")) {
      error = "unknown option '" + argument + "' (a short option takes its value as the next "
              "argument)";
      return false;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (takesValue && index + 1 < arguments.size()) {
      value = arguments[++index];
    } else if (takesValue) {
      error = "option '" + name + "' needs a value";
      return false;
    }
    if (!option->apply(name, value, commandLine, error)) return false;
    // Help returns at once, skipping the remaining arguments and all later checks, so "--help
    // --bogus" succeeds.
    if (commandLine.help) return true;
    // The option's position in Options is its pointer's offset from the table's start.
    given[option - std::begin(Options)] = true;
    // Only the last such option is kept, and it names the error.
    if (option->requirement == Requirement::Trace) traceOption = name;
  }
  // Checked after every argument has been read, so --trace may come after --entry or --rst.
  if (!traceOption.empty() && !commandLine.trace) {
    error = "option '" + traceOption + "' needs --trace";
    return false;
  }
  if (!MeetsRequirements(commandLine, given, error)) return false;
  if (commandLine.inputGiven && !commandLine.project.empty()) {
    error = "the project says how its image is read: no --input with --project";
    return false;
  }
  // With "auto" the input is nullopt here, so an auto-detected container is not refused at this
  // point.
  if (commandLine.startGiven && commandLine.input && *commandLine.input != Container::Raw) {
    error = StartRefusal(*commandLine.input);
    return false;
  }
  // A project names its image.
  if (!commandLine.project.empty()) {
    // A project needs no FILE argument, since the project itself names the image.
    if (files.empty()) return true;
    error = "the project names the image: no input file with --project";
    return false;
  }
  // Exactly one non-empty FILE is required without --project.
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
