/*
 * Converts a project between its Project value and its text form of one statement per line.
 * Writing emits the statements in the reader's order and escapes strings so that they can be read
 * back. Reading splits the text into lines and checks that each is UTF-8 without NUL.
 * ProjectReader then places each statement against StatementNames, parses its fields through
 * Fields, and checks the rules that link statements: traced marks against the user's marks, user
 * texts against the user's byte marks, and the order of labels and comments. Any fault is thrown
 * as a LineFault, which ReadProjectText turns into one "line N: " message. The last helpers
 * convert between address sets and the runs that a project stores.
 */
#include "workspace/project_file.h"

#include <array>
#include <filesystem>
#include <optional>
#include <set>

#include "engine/hex_text.h"
#include "engine/utf8_text.h"
#include "workspace/byte_order_mark.h"
#include "workspace/value_text.h"

namespace {

constexpr std::string_view Header = "quorvane-project 1";
constexpr std::string_view HeaderWord = "quorvane-project";

// The statements in the order the file gives them; those marked once stand exactly once.
enum class Statement { Header, Image, Size, Sha256, Loader, Start, Layout, Mark, Traced, Text,
                       UserText,                       Entry, Arguments, Label, Comment };

struct StatementName {
  std::string_view keyword;
  Statement statement;
  bool once;
  // When an initializer leaves this field out it copies once, so it differs only where a fourth
  // value is given: the loader may be absent but may not repeat.
  bool single = once;  // stands at most once
};

// The entries must follow the order of Statement. Place stops its check for missing statements at
// the first entry that is not below the new one, and CheckComplete names the first missing entry
// in table order. Find matches keywords exactly and is case-sensitive.
constexpr std::array<StatementName, 15> StatementNames = {{
    {HeaderWord, Statement::Header, true},
    {"image", Statement::Image, true},
    {"size", Statement::Size, true},
    {"sha256", Statement::Sha256, true},
    // Which loader read the image; a project without it was read as raw bytes.
    {"loader", Statement::Loader, false, true},
    {"start", Statement::Start, true},
    {"layout", Statement::Layout, true},
    {"mark", Statement::Mark, false},
    {"traced", Statement::Traced, false},
    {"text", Statement::Text, false},
    {"user-text", Statement::UserText, false},
    {"entry", Statement::Entry, false},
    {"arguments", Statement::Arguments, false},
    {"label", Statement::Label, false},
    {"comment", Statement::Comment, false},
}};

struct LayoutName {
  std::string_view name;
  LineFormat format;
};

// Reading accepts only these names. Writing falls back to the last entry for a format that is not
// listed.
constexpr std::array<LayoutName, 3> LayoutNames = {{
    {"no-bytes", FormatNoBytes},
    {"bytes-as-comments", FormatBytesAsComments},
    {"bytes-after-address", FormatBytesAfterAddress},
}};

struct MarkName {
  std::string_view name;
  Mark mark;
};

// MarkText falls back to the first entry, "code", for a mark that is not listed. A traced line
// with that mark is refused on reading.
constexpr std::array<MarkName, 3> MarkNames = {{
    {"code", MarkCode},
    {"byte", MarkByte},
    {"word", MarkWord},
}};

// ---- Writing ---------------------------------------------------------------------------------

std::string EscapedByte(uint8_t byte) {
  // Called for bytes below $20, for backslash and quote, and for any byte that starts no valid
  // UTF-8 sequence. The named escapes match what Fields::Escaped decodes.
  switch (byte) {
    case '\\': return "\\\\";
    case '"': return "\\\"";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: break;
  }
  // The reader's \x takes exactly two hexadecimal digits after it, so the escape is built from the
  // digits of HexByte without its first character.
  std::string escape = "\\x";
  escape += HexByte(byte).substr(1);
  return escape;
}

// Bytes of $80 and above pass here. QuotedText only reaches this test for them when
// Utf8SequenceLength found a valid sequence, so stray high bytes are still escaped.
bool WrittenAsIs(uint8_t byte) { return byte >= 0x20 && byte != '\\' && byte != '"'; }

std::string QuotedText(std::string_view text) {
  std::string quoted = "\"";
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    // An invalid sequence is escaped one byte at a time, and the scan tries again at the next
    // byte. For example, "a", TAB, "b" becomes a, \t, b between quotes, and a lone $FF byte
    // becomes a \x escape while the valid sequence that follows it is copied whole.
    if (length == 0 || !WrittenAsIs(static_cast<uint8_t>(text[0]))) {
      quoted += EscapedByte(static_cast<uint8_t>(text[0]));
      text.remove_prefix(1);
    } else {
      quoted += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return quoted + "\"";
}

std::string RangeText(const AddressRange& range) {
  // A single address is written without a dash, which is the form the file uses for one-address
  // ranges.
  if (range.first == range.last) return HexWord(range.first);
  return HexWord(range.first) + "-" + HexWord(range.last);
}

std::string StartText(int32_t start) {
  // Starts inside memory are written as a hex word. Others are written in signed decimal, for
  // example -5 gives "-5" and 70000 gives "70000", as the file format describes.
  return start >= 0 && start <= 0xFFFF ? HexWord(start) : std::to_string(start);
}

std::string_view LayoutText(LineFormat format) {
  for (const LayoutName& entry : LayoutNames) {
    if (entry.format == format) return entry.name;
  }
  return LayoutNames.back().name;
}

std::string_view MarkText(Mark mark) {
  for (const MarkName& entry : MarkNames) {
    if (entry.mark == mark) return entry.name;
  }
  return MarkNames.front().name;
}

// ---- Reading ---------------------------------------------------------------------------------

// A fault of the line being read: the message behind "line N: ".
struct LineFault {
  std::string message;
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The fields of a statement after its keyword, taken one by one, blanks between them.
class Fields {
 public:
  // text_ views the caller's line, so a Fields must not outlive that line. Each call consumes what
  // it reads, and the fields are taken left to right.
  explicit Fields(std::string_view text) : text_(text) {}

  std::string_view Word(std::string_view what) {
    SkipBlanks();
    // A quote where a word is expected counts as missing, so a string cannot stand in for a word.
    // A word ends only at a blank and may contain other characters, quotes included.
    if (text_.empty() || text_.front() == '"') throw LineFault{std::string(what) + " missing"};
    const std::size_t end = std::min(text_.find_first_of(" \t"), text_.size());
    const std::string_view word = text_.substr(0, end);
    text_.remove_prefix(end);
    return word;
  }

  std::string String(std::string_view what) {
    SkipBlanks();
    // Raw bytes of $80 and above are kept unchecked here because CheckText has already refused
    // lines that are not UTF-8. A backslash consumes its escape before the loop tests for the
    // closing quote, so \" does not end the string.
    if (!text_.starts_with('"')) throw LineFault{std::string(what) + " in double quotes missing"};
    text_.remove_prefix(1);
    std::string value;
    while (!text_.empty() && text_.front() != '"') {
      const uint8_t byte = static_cast<uint8_t>(text_.front());
      text_.remove_prefix(1);
      if (byte < 0x20) throw LineFault{"a control character in a string (write it as \\xHH)"};
      value += byte == '\\' ? Escaped() : static_cast<char>(byte);
    }
    if (text_.empty()) throw LineFault{"a string without its closing quote"};
    text_.remove_prefix(1);
    return value;
  }

  // Called by ReadLine after every statement, so a field beyond those the statement reads makes
  // the line fail.
  void End() {
    SkipBlanks();
    if (!text_.empty()) throw LineFault{"unexpected " + Quoted(text_) + " at the end"};
  }

 private:
  void SkipBlanks() {
    const std::size_t first = text_.find_first_not_of(" \t");
    text_.remove_prefix(first == std::string_view::npos ? text_.size() : first);
  }

  // Mirrors EscapedByte. Through \x a string may hold any byte value, including bytes that are not
  // UTF-8.
  char Escaped() {
    if (text_.empty()) throw LineFault{"a string without its closing quote"};
    const char kind = text_.front();
    text_.remove_prefix(1);
    switch (kind) {
      case '\\': return '\\';
      case '"': return '"';
      case 't': return '\t';
      case 'n': return '\n';
      case 'r': return '\r';
      case 'x': return HexEscape();
      default: throw LineFault{"unknown escape \\" + std::string(1, kind) + " in a string"};
    }
  }

  char HexEscape() {
    // Exactly two characters are handed to ReadDigits in base 16, so the value is at most $FF and
    // fits in the char.
    const std::optional<DigitsValue> byte =
        text_.size() < 2 ? std::nullopt : ReadDigits(text_.substr(0, 2), 16);
    if (!byte) throw LineFault{"\\x needs two hexadecimal digits"};
    text_.remove_prefix(2);
    return static_cast<char>(byte->low32);
  }

  std::string_view text_;
};

// The value read, or the fault of the line that gave it.
template <typename T>
T Valid(const Read<T>& read) {
  // Turns a failed Read into a fault of the current line that carries its own message.
  if (!read) throw LineFault{read.error()};
  return *read;
}

uint16_t ReadAddress(std::string_view text) { return Valid(ReadProjectAddress(text)); }
AddressRange ReadRange(std::string_view text) { return Valid(ReadProjectRange(text)); }

template <typename Table>
auto ReadName(const Table& table, std::string_view text, std::string_view what) {
  for (const auto& entry : table) {
    if (entry.name == text) return entry;
  }
  // Entries are returned by value. On an unknown name the message lists every known name in table
  // order, for example: unknown mark "data" (code, byte, word).
  std::string known;
  for (const auto& entry : table) known += (known.empty() ? "" : ", ") + std::string(entry.name);
  throw LineFault{"unknown " + std::string(what) + " " + Quoted(text) + " (" + known + ")"};
}

// Reads the statements in their order into a project of its own.
class ProjectReader {
 public:
  void ReadLine(std::string_view line) {
    // Blank lines are refused anywhere, including after the last statement. The keyword ends at
    // the first space only. Place runs before the fields are read, so an out-of-order line reports
    // its order and not its fields.
    if (line.empty()) throw LineFault{"an empty line"};
    const std::size_t blank = std::min(line.find(' '), line.size());
    const std::string_view keyword = line.substr(0, blank);
    const StatementName& statement = Find(keyword);
    Place(statement);
    Fields fields(line.substr(blank));
    Read(statement.statement, fields);
    fields.End();
  }

  // The statements that must stand once and did not: the file was cut short.
  void CheckComplete() const {
    // Runs after the last line. Only statements marked once are required, so a missing loader or
    // an empty list is accepted. An empty text reports the header first, because Header is the
    // first entry.
    for (const StatementName& entry : StatementNames) {
      if (entry.once && !seen_.contains(entry.statement)) {
        throw LineFault{"the file ends before its " + Quoted(entry.keyword) +
                        " statement: it is cut short"};
      }
    }
  }

  const Project& project() const { return project_; }

 private:
  static const StatementName& Find(std::string_view keyword) {
    for (const StatementName& entry : StatementNames) {
      if (entry.keyword == keyword) return entry;
    }
    throw LineFault{"unknown statement " + Quoted(keyword)};
  }

  // The statements stand in the order of the table; a line that needs one before it that is
  // missing names that one.
  void Place(const StatementName& statement) {
    if (seen_.empty() && statement.statement != Statement::Header) {
      throw LineFault{"not a project file: it must begin with " + Quoted(Header)};
    }
    if (statement.single && seen_.contains(statement.statement)) {
      throw LineFault{"a second " + Quoted(statement.keyword) + " statement"};
    }
    if (statement.statement < last_) {
      throw LineFault{Quoted(statement.keyword) + " stands after the statements that follow it"};
    }
    for (const StatementName& entry : StatementNames) {
      if (entry.statement >= statement.statement) break;
      if (entry.once && !seen_.contains(entry.statement)) {
        throw LineFault{"the " + Quoted(entry.keyword) + " statement is missing before this line"};
      }
    }
    seen_.insert(statement.statement);
    last_ = statement.statement;
  }

  // Each case parses its fields into project_. The reader's own sets carry what later statements
  // are checked against.
  void Read(Statement statement, Fields& fields) {
    switch (statement) {
      case Statement::Header: return ReadHeader(fields);
      case Statement::Image: project_.imagePath = fields.String("the image's path"); return;
      case Statement::Size:
        project_.imageSize = Valid(ReadProjectSize(fields.Word("the image's size")));
        return;
      case Statement::Sha256: return ReadSha256(fields);
      case Statement::Loader: return ReadLoader(fields);
      case Statement::Start:
        project_.start = Valid(ReadProjectStart(fields.Word("the start address")));
        return;
      case Statement::Layout:
        project_.format = ReadName(LayoutNames, fields.Word("the layout"), "layout").format;
        return;
      case Statement::Mark: return ReadUserMark(fields);
      case Statement::Traced: return ReadTracedMark(fields);
      case Statement::Text: ReadText(fields, project_.texts); return;
      case Statement::UserText: return ReadUserText(fields);
      case Statement::Entry: project_.entries.push_back(ReadAddress(fields.Word("the address")));
        return;
      case Statement::Arguments:
        project_.arguments.push_back(Valid(ReadProjectRule(fields.Word("the rule"))));
        return;
      case Statement::Label: return ReadLabel(fields);
      case Statement::Comment: return ReadComment(fields);
    }
  }

  void ReadLoader(Fields& fields) {
    const std::string_view name = fields.Word("the loader");
    const std::optional<Container> loader = ContainerByName(name);
    if (!loader) {
      throw LineFault{"unknown loader " + Quoted(name) +
                      " (raw, msx-rom, bload, com, sna, z80, tap or hex)"};
    }
    project_.loader = *loader;
  }

  static void ReadHeader(Fields& fields) {
    const std::string_view version = fields.Word("the version");
    // The accepted version is whatever follows the keyword and one space in Header, so the Header
    // constant alone decides it.
    if (version != Header.substr(HeaderWord.size() + 1)) {
      throw LineFault{"a project of version " + Quoted(version) + ", which this program does not read"};
    }
  }

  void ReadSha256(Fields& fields) {
    const std::string_view text = fields.Word("the SHA-256");
    // Only the form is checked, and upper-case digits are refused. The digest is not compared with
    // any image here.
    const bool lowerHex = text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
    if (text.size() != 64 || !lowerHex) {
      throw LineFault{"the SHA-256 must be 64 lower-case hexadecimal digits"};
    }
    project_.imageSha256 = text;
  }

  // Ranges go by address, none overlapping the one before.
  static void CheckFollows(const AddressRange& range, const AddressRange* before) {
    // Only the previous range is compared, which is enough because that range was checked against
    // its own predecessor. Ranges may touch: $8000-$80FF followed by $8100 passes, but followed by
    // $80FF it fails.
    if (before != nullptr && range.first <= before->last) {
      throw LineFault{"range " + RangeText(range) + " does not follow " + RangeText(*before) +
                      ": ranges go by address and do not overlap"};
    }
  }

  static MarkedRange ReadMarkedRange(Fields& fields, std::vector<MarkedRange>& ranges,
                                     bool traced) {
    // Shared by the mark and traced statements. Each list is checked only against itself here;
    // ReadTracedMark adds the check across the two lists.
    const std::string_view markText = fields.Word("the mark");
    const Mark mark = ReadName(MarkNames, markText, "mark").mark;
    if (traced && mark == MarkCode) throw LineFault{"a trace marks only byte and word data"};
    const AddressRange range = ReadRange(fields.Word("the range"));
    CheckFollows(range, ranges.empty() ? nullptr : &ranges.back().range);
    ranges.push_back({range, mark});
    return ranges.back();
  }

  static AddressRange ReadText(Fields& fields, std::vector<AddressRange>& texts) {
    const AddressRange range = ReadRange(fields.Word("the range"));
    CheckFollows(range, texts.empty() ? nullptr : &texts.back());
    texts.push_back(range);
    return range;
  }

  // The user's own marks win: a trace leaves them alone, so a trace's mark never stands on one.
  void ReadUserMark(Fields& fields) {
    const MarkedRange marked = ReadMarkedRange(fields, project_.userMarks, false);
    // The counter is 32 bits so that a range ending at $FFFF stops instead of wrapping. The
    // statement order puts every mark line before traced and user-text, so these sets are complete
    // before they are consulted.
    for (uint32_t address = marked.range.first; address <= marked.range.last; ++address) {
      userMarked_.set(address);
      userBytes_[address] = marked.mark == MarkByte;
    }
  }

  void ReadTracedMark(Fields& fields) {
    const AddressRange range = ReadMarkedRange(fields, project_.tracedMarks, true).range;
    // The error names the first address of the traced range that the user marked.
    if (const std::optional<uint16_t> clash = FirstIn(range, userMarked_, true)) {
      throw LineFault{"range " + RangeText(range) + " overlaps the user's mark at " +
                      HexWord(*clash) + ": a trace leaves the user's marks alone"};
    }
  }

  // A text the user marked is a run of the user's byte marks.
  void ReadUserText(Fields& fields) {
    const AddressRange range = ReadText(fields, project_.userTexts);
    // The range has to lie entirely on addresses the user marked byte. The error names the first
    // address that is not one.
    if (const std::optional<uint16_t> outside = FirstIn(range, userBytes_, false)) {
      throw LineFault{"text " + RangeText(range) + " stands on no byte mark of the user's at " +
                      HexWord(*outside)};
    }
  }

  // The first address of range that is in addresses (or is not, with wanted false).
  static std::optional<uint16_t> FirstIn(const AddressRange& range, const AddressSet& addresses,
                                         bool wanted) {
    // Covers the whole inclusive range with a 32-bit counter for the same reason as ReadUserMark.
    for (uint32_t address = range.first; address <= range.last; ++address) {
      if (addresses[address] == wanted) return static_cast<uint16_t>(address);
    }
    return std::nullopt;
  }

  // Labels and comments go by address.
  static void CheckOrder(uint16_t address, std::optional<uint16_t> before, bool sameAllowed) {
    // Labels may repeat an address, so that one address can carry several names. Comments may not:
    // $8003 followed by $8003 fails with ", one a line".
    if (before && (address < *before || (address == *before && !sameAllowed))) {
      throw LineFault{HexWord(address) + " does not follow " + HexWord(*before) +
                      ": the lines go by address" + (sameAllowed ? "" : ", one a line")};
    }
  }

  void ReadLabel(Fields& fields) {
    const uint16_t address = ReadAddress(fields.Word("the address"));
    const std::string name(Valid(ReadProjectLabel(fields.Word("the name"))));
    // Names must be unique across the whole file, not just per address, and this is checked before
    // the address order.
    if (!labelNames_.insert(name).second) throw LineFault{"the label " + Quoted(name) + " is given twice"};
    CheckOrder(address, lastLabel_, true);
    lastLabel_ = address;
    project_.labels[address].push_back(name);
  }

  void ReadComment(Fields& fields) {
    const uint16_t address = ReadAddress(fields.Word("the address"));
    CheckOrder(address, lastComment_, false);
    lastComment_ = address;
    // A plain assignment is enough because CheckOrder has already refused a second comment at the
    // same address.
    project_.comments[address] = fields.String("the comment");
  }

  Project project_;
  std::set<Statement> seen_;
  // Starts at the lowest statement, so the first line never fails the backward-order test. The
  // rule that the header comes first is checked separately, through seen_ being empty.
  Statement last_ = Statement::Header;
  AddressSet userMarked_;  // the addresses of the "mark" lines read
  AddressSet userBytes_;   // those of them marked byte
  std::set<std::string> labelNames_;
  std::optional<uint16_t> lastLabel_;
  std::optional<uint16_t> lastComment_;
};

// A NUL byte or bytes that are not UTF-8: not a text file at all.
void CheckText(std::string_view line) {
  // Runs on each line before the line-end check, so a binary file without a newline is still
  // reported as binary. A CR before the LF is valid UTF-8 and passes.
  if (line.find('\0') != std::string_view::npos) {
    throw LineFault{"binary content (a NUL byte), not a project file"};
  }
  while (!line.empty()) {
    const std::size_t length = Utf8SequenceLength(line);
    if (length == 0) throw LineFault{"bytes that are not UTF-8 text, not a project file"};
    line.remove_prefix(length);
  }
}

std::string LineError(std::size_t number, std::string_view message) {
  return "line " + std::to_string(number) + ": " + std::string(message);
}

}  // namespace

std::string WriteProjectText(const Project& project) {
  // Emits the statements in the order the reader demands. The loader line is left out for raw
  // images, which the reader takes as the default. Label names are written bare and comments
  // quoted. The vectors are written in the order they hold, without any checks.
  std::string text = std::string(Header) + "\n";
  const auto line = [&](std::string_view keyword, const std::string& fields) {
    text += std::string(keyword) + " " + fields + "\n";
  };
  line("image", QuotedText(project.imagePath));
  line("size", std::to_string(project.imageSize));
  line("sha256", project.imageSha256);
  if (project.loader != Container::Raw) line("loader", std::string(ContainerName(project.loader)));
  line("start", StartText(project.start));
  line("layout", std::string(LayoutText(project.format)));
  for (const MarkedRange& marked : project.userMarks) {
    line("mark", std::string(MarkText(marked.mark)) + " " + RangeText(marked.range));
  }
  for (const MarkedRange& marked : project.tracedMarks) {
    line("traced", std::string(MarkText(marked.mark)) + " " + RangeText(marked.range));
  }
  for (const AddressRange& range : project.texts) line("text", RangeText(range));
  for (const AddressRange& range : project.userTexts) line("user-text", RangeText(range));
  for (uint16_t entry : project.entries) line("entry", HexWord(entry));
  for (const CallArguments& rule : project.arguments) line("arguments", ArgumentRuleText(rule));
  for (const auto& [address, names] : project.labels) {
    for (const std::string& name : names) line("label", HexWord(address) + " " + name);
  }
  for (const auto& [address, comment] : project.comments) {
    line("comment", HexWord(address) + " " + QuotedText(comment));
  }
  return text;
}

bool ReadProjectText(std::string_view text, Project& project, std::string& error) {
  // A byte-order mark is dropped before the first line, so it never counts as part of the header.
  text = WithoutByteOrderMark(text);
  ProjectReader reader;
  std::size_t number = 0;
  try {
    while (!text.empty()) {
      ++number;
      const std::size_t end = std::min(text.find('\n'), text.size());
      std::string_view line = text.substr(0, end);
      CheckText(line);
      // A last line without LF is refused even when its statement is complete.
      if (end == text.size()) throw LineFault{"no line end: the file is cut short"};
      text.remove_prefix(end + 1);
      // CR LF endings lose the CR here, after CheckText has seen it.
      if (line.ends_with('\r')) line.remove_suffix(1);
      reader.ReadLine(line);
    }
    ++number;
    reader.CheckComplete();
  } catch (const LineFault& fault) {
    error = LineError(number, fault.message);
    return false;
  }
  // project is assigned only here, so on any fault the caller's project stays as it was.
  project = reader.project();
  return true;
}

std::string ProjectImagePath(const std::string& written, const std::string& projectPath) {
  namespace fs = std::filesystem;
  if (fs::path(written).is_absolute()) return written;
  // A relative path is joined to the project's folder and normalized: a project at /w/p/x with
  // image ../roms/g.rom gives /w/roms/g.rom. An absolute path is returned unchanged.
  return (fs::path(projectPath).parent_path() / written).lexically_normal().string();
}

std::vector<MarkedRange> MarkRuns(const MemoryImage& image, const AddressSet& addresses) {
  std::vector<MarkedRange> runs;
  // Scans all 65536 addresses with a 32-bit counter. A run breaks at a gap or at a change of mark,
  // so $8000-$8002 marked byte, byte, word gives two runs.
  for (uint32_t address = 0; address <= 0xFFFF; ++address) {
    if (!addresses[address]) continue;
    const Mark mark = static_cast<Mark>(image.marks[address]);
    if (!runs.empty() && runs.back().mark == mark && runs.back().range.last + 1u == address) {
      runs.back().range.last = static_cast<uint16_t>(address);
    } else {
      runs.push_back({{static_cast<uint16_t>(address), static_cast<uint16_t>(address)}, mark});
    }
  }
  return runs;
}

std::vector<AddressRange> AddressRuns(const AddressSet& addresses) {
  std::vector<AddressRange> runs;
  for (uint32_t address = 0; address <= 0xFFFF; ++address) {
    if (!addresses[address]) continue;
    // The same scan as MarkRuns, where only gaps split runs.
    if (!runs.empty() && runs.back().last + 1u == address) {
      runs.back().last = static_cast<uint16_t>(address);
    } else {
      runs.push_back({static_cast<uint16_t>(address), static_cast<uint16_t>(address)});
    }
  }
  return runs;
}

void ApplyMarkedRanges(const std::vector<MarkedRange>& ranges, MemoryImage& image,
                       AddressSet& marked) {
  for (const MarkedRange& markedRange : ranges) {
    // The image is marked through MarkRange, and each address of the range is added to marked as
    // well.
    image.MarkRange(markedRange.range.first, markedRange.range.last, markedRange.mark);
    for (uint32_t address = markedRange.range.first; address <= markedRange.range.last; ++address) {
      marked.set(address);
    }
  }
}

AddressSet AddressesIn(const std::vector<AddressRange>& ranges) {
  AddressSet addresses;
  for (const AddressRange& range : ranges) {
    for (uint32_t address = range.first; address <= range.last; ++address) addresses.set(address);
  }
  return addresses;
}
