#include "engine/source_export.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/comment_text.h"
#include "engine/hex_text.h"
#include "engine/name_tables.h"
#include "engine/range_driver.h"
#include "engine/source_references.h"

namespace {

constexpr std::size_t StatementColumn = 8;
constexpr std::size_t CommentColumn = 32;
constexpr uint32_t BytesPerDefbLine = 16;  // of an instruction or prefixes written as bytes
constexpr std::size_t BytesPerList = 8;
constexpr std::size_t WordsPerList = 4;
constexpr std::size_t CharactersPerDefmLine = 32;
// A run of one value this long is fill, written as DEFS; a shorter one stays in the lists.
constexpr std::size_t ShortestFill = 8;

struct ExportContext {
  const MemoryImage& image;
  const ExportOptions& options;
  const SourceLabels& labels;
  uint16_t start;  // of the piece written
  uint32_t stop;   // the first address behind the piece, up to 65536
  const Referrers& referrers;  // empty unless the options ask for where-from comments
  const SourceLineSink& sink;
};

void AppendComment(std::string& line, std::string_view comment) {
  if (comment.empty()) return;
  line.resize(std::max(line.size() + 1, CommentColumn), ' ');
  line += "; ";
  line += comment;
}

void Emit(const ExportContext& context, std::string_view statement, std::string_view comment) {
  std::string line(StatementColumn, ' ');
  line += statement;
  AppendComment(line, comment);
  context.sink(line);
}

std::string JoinComments(std::string_view first, std::string_view second) {
  if (first.empty() || second.empty()) return std::string(first.empty() ? second : first);
  return std::string(first) + " ; " + std::string(second);
}

// The user's comments on the addresses the item covers: normally the one on its own line, but
// after the marks have changed a line's address may fall inside an item. Each stays on the
// statement's line, whatever line breaks it holds.
std::string UserComment(const ExportContext& context, uint16_t address, uint32_t behind) {
  std::string comment;
  if (context.options.comments == nullptr) return comment;
  const CommentMap& comments = *context.options.comments;
  for (auto entry = comments.lower_bound(address);
       entry != comments.end() && entry->first < behind; ++entry) {
    comment = JoinComments(comment, OneLineComment(entry->second));
  }
  return comment;
}

std::string DefbStatement(const uint8_t* bytes, std::size_t count) {
  std::string statement = "DEFB ";
  for (std::size_t index = 0; index < count; ++index) {
    if (index != 0) statement += ',';
    statement += HexByte(bytes[index]);
  }
  return statement;
}

// The bytes from address on as DEFB lines, the comment on the first of them.
void EmitBytes(const ExportContext& context, uint32_t address, uint32_t count,
               std::string comment) {
  for (uint32_t line = 0; line < count; line += BytesPerDefbLine) {
    const uint32_t inLine = std::min(count - line, BytesPerDefbLine);
    Emit(context, DefbStatement(context.image.bytes.data() + address + line, inLine), comment);
    comment.clear();
  }
}

bool IsIndexRegister(uint8_t value) {
  switch (static_cast<Register>(value)) {
    case Register::IX:
    case Register::IY:
    case Register::IXH:
    case Register::IXL:
    case Register::IYH:
    case Register::IYL: return true;
    default: return false;
  }
}

// Whether the last DD or FD prefix changes what the instruction does; when it does not (a NOP,
// an ED instruction, a prefix before another prefix), the Z80 skips it.
bool UsesIndexPrefix(const Item& item) {
  const Operation* operation = item.operation();
  return operation != nullptr &&
         std::any_of(operation->operands.begin(), operation->operands.end(), [](OperandInfo operand) {
           return (operand.kind == OperandKind::Register || operand.kind == OperandKind::Indirect ||
                   operand.kind == OperandKind::Indexed) &&
                  IsIndexRegister(operand.value);
         });
}

uint32_t IgnoredPrefixes(const Item& item) {
  return item.prefixes - (item.prefixes > 0 && UsesIndexPrefix(item) ? 1 : 0);
}

OpcodePlace PlaceOf(const Item& item) {
  const bool indexed = UsesIndexPrefix(item);
  switch (item.page) {
    case Page::CB: return indexed ? OpcodePlace::IndexedCB : OpcodePlace::CB;
    case Page::ED: return OpcodePlace::ED;
    case Page::Main: break;
  }
  return indexed ? OpcodePlace::IndexedMain : OpcodePlace::Main;
}

// The label for the address the item names, or its number when it lies outside the range.
std::string AddressText(const ExportContext& context, const Item& item, uint16_t number) {
  const std::optional<uint16_t> named = NamedAddress(item, context.options.labels);
  const std::string label = named ? context.labels.Reference(*named) : "";
  return label.empty() ? HexWord(number) : label;
}

// A label that opens an operand, as the dialect reads it: "+M_loop" where it would take M for
// the condition.
std::string OpeningOperand(const ExportContext& context, std::string label) {
  if (ReadsOperandWordsInNames(context.options.dialect) && BeginsWithOperandWord(label)) {
    return "+" + label;
  }
  return label;
}

std::string OperandText(const ExportContext& context, const Item& item, OperandInfo operand) {
  const auto name = [&] { return std::string(RegisterText(static_cast<Register>(operand.value))); };
  switch (operand.kind) {
    case OperandKind::Register:
    case OperandKind::RegisterCopy: return name();
    case OperandKind::Indirect: return "(" + name() + ")";
    case OperandKind::Indexed: return "(" + name() + DisplacementText(item.displacement) + ")";
    case OperandKind::Immediate8: return std::string(HexByte(item.operand));
    case OperandKind::Immediate16:
    case OperandKind::RelativeTarget:
      return OpeningOperand(context, AddressText(context, item, item.operand));
    case OperandKind::Address: return "(" + AddressText(context, item, item.operand) + ")";
    case OperandKind::Port: return "(" + std::string(HexByte(item.operand)) + ")";
    case OperandKind::PortC: return "(C)";
    case OperandKind::Condition:
      return std::string(ConditionText(static_cast<Condition>(operand.value)));
    case OperandKind::Number:
      if (item.flow() != FlowKind::Restart) return std::to_string(operand.value);
      if (const std::string label = context.labels.Reference(operand.value); !label.empty()) {
        return OpeningOperand(context, label);
      }
      return std::string(HexByte(operand.value));
    case OperandKind::None: break;
  }
  return "";
}

// The instruction in the dialect's words. The register an indexed CB form also writes follows
// its operand after a blank, as in the listing: no dialect has a spelling that gives its bytes.
std::string InstructionText(const ExportContext& context, const Item& item) {
  const Operation& operation = *item.operation();
  std::string text(MnemonicIn(context.options.dialect, operation.mnemonic));
  char separator = ' ';
  // ED 70 reads the port only for the flags; the assemblers that know it write IN F,(C).
  if (operation.mnemonic == Mnemonic::IN && operation.operands[0].kind == OperandKind::PortC) {
    text += " F";
    separator = ',';
  }
  for (const OperandInfo operand : operation.operands) {
    if (operand.kind == OperandKind::None) break;
    text += operand.kind == OperandKind::RegisterCopy ? ' ' : separator;
    text += OperandText(context, item, operand);
    separator = ',';
  }
  return text;
}

std::string DataText(const ExportContext& context, const Item& item) {
  if (item.kind == ItemKind::ByteData) return "DEFB " + std::string(HexByte(item.operand));
  return "DEFW " + OpeningOperand(context, AddressText(context, item, item.operand));
}

std::string StatementText(const ExportContext& context, const Item& item) {
  return item.kind == ItemKind::Instruction ? InstructionText(context, item)
                                            : DataText(context, item);
}

bool HasOperand(const Item& item, OperandKind kind) {
  const Operation* operation = item.operation();
  return operation != nullptr &&
         std::any_of(operation->operands.begin(), operation->operands.end(),
                     [kind](OperandInfo operand) { return operand.kind == kind; });
}

// A relative jump near the top or the bottom of memory can reach across it: JR at $FFF0 to
// $0005. Assemblers count the distance without wrapping and refuse it, so the offset is
// written as an expression that wraps. The offset is the item's last byte.
bool JumpsAcrossMemoryEnds(const ExportContext& context, const Item& item, uint32_t behind) {
  if (!HasOperand(item, OperandKind::RelativeTarget)) return false;
  const int64_t reached = int64_t{behind} + SignExtend(context.image.bytes[behind - 1]);
  return reached < 0 || reached > 0xFFFF;
}

void EmitWrappingJump(const ExportContext& context, const Item& item, uint32_t address,
                      const std::string& comment) {
  const std::string offset =
      "(" + AddressText(context, item, item.operand) + "-$-2)&$FF";
  Emit(context, "DEFB " + std::string(HexByte(context.image.bytes[address])) + "," + offset,
       comment);
}

// "DD prefix ignored" for one byte, "prefixes ignored" for a chain.
std::string_view IgnoredPrefixComment(const ExportContext& context, const Item& item,
                                      uint32_t ignored) {
  if (ignored > 1) return "prefixes ignored";
  return context.image.bytes[item.address] == 0xDD ? "DD prefix ignored" : "FD prefix ignored";
}

// RST names a label that the source defines only further down.
bool RestartsForward(const ExportContext& context, const Item& item, uint32_t behind) {
  return RestartNeedsEarlierLabel(context.options.dialect) &&
         item.flow() == FlowKind::Restart && *item.Target() >= behind &&
         !context.labels.Reference(*item.Target()).empty();
}

// The opcode of RST p is $C7 + p: a byte the assembler works out once it knows the label.
void EmitForwardRestart(const ExportContext& context, const Item& item,
                        const std::string& comment) {
  Emit(context, "DEFB $C7+" + context.labels.Reference(*item.Target()), comment);
}

std::string ByteCharacter(uint8_t byte) {
  if (byte < 0x20 || byte > 0x7E) return "";
  return std::string("'") + static_cast<char>(byte) + "'";
}

void ExportItem(const ExportContext& context, const Item& item) {
  const uint32_t behind = uint32_t{item.address} + item.length;
  const std::string user = UserComment(context, item.address, std::min(behind, context.stop));
  if (behind > context.stop) {
    const std::string text = StatementText(context, item) + " runs past the end";
    EmitBytes(context, item.address, context.stop - item.address, JoinComments(text, user));
    return;
  }
  const uint32_t ignored = IgnoredPrefixes(item);
  if (ignored > 0) {
    EmitBytes(context, item.address, ignored,
              std::string(IgnoredPrefixComment(context, item, ignored)));
  }
  const uint32_t address = item.address + ignored;
  const std::string text = StatementText(context, item);
  if (item.kind == ItemKind::ByteData) {
    Emit(context, text, JoinComments(ByteCharacter(static_cast<uint8_t>(item.operand)), user));
  } else if (item.kind == ItemKind::WordData) {
    Emit(context, text, user);
  } else if (WrittenAsDefb(context.options.dialect, PlaceOf(item), item.opcode)) {
    EmitBytes(context, address, behind - address, JoinComments(text, user));
  } else if (RestartsForward(context, item, behind)) {
    EmitForwardRestart(context, item, JoinComments(text, user));
  } else if (JumpsAcrossMemoryEnds(context, item, behind)) {
    EmitWrappingJump(context, item, address, JoinComments(text, user));
  } else {
    Emit(context, text, user);
  }
}

bool IsTextCharacter(const ExportContext& context, const Item& item) {
  return context.options.texts != nullptr && item.kind == ItemKind::ByteData &&
         item.prefixes == 0 && (*context.options.texts)[item.address];
}

// Neighbouring data of one kind, written together: bytes as DEFS runs and DEFB lists, words
// as DEFW lists, the characters of a text as DEFM with the bytes that end the text.
enum class DataKind : uint8_t { Bytes, Words, Text };

struct DataGroup {
  DataKind kind = DataKind::Bytes;
  std::string comment;             // the user's, on the group's first item
  std::vector<uint8_t> bytes;      // of bytes and of a text, its ending included
  std::vector<std::string> words;  // each as the source names it
  std::size_t ending = 0;          // the last bytes of a text that end it: line ends, 0 or "$"

  bool Empty() const { return bytes.empty() && words.empty(); }
};

// The group a data item goes into; none for instructions, and none for data behind ignored
// prefixes or a word the end of the range cuts off, which keep their own comments.
std::optional<DataKind> GroupedKind(const ExportContext& context, const Item& item) {
  if (item.kind == ItemKind::Instruction || item.prefixes != 0 ||
      uint32_t{item.address} + item.length > context.stop) {
    return std::nullopt;
  }
  if (item.kind == ItemKind::WordData) return DataKind::Words;
  return IsTextCharacter(context, item) ? DataKind::Text : DataKind::Bytes;
}

void Append(const ExportContext& context, DataGroup& group, const Item& item) {
  if (group.kind == DataKind::Words) {
    group.words.push_back(AddressText(context, item, item.operand));
  } else {
    group.bytes.push_back(static_cast<uint8_t>(item.operand));
  }
}

// A zero, or the "$" of CP/M's print call, closes a text.
bool ClosesText(uint8_t byte) { return byte == 0 || byte == '$'; }

// Up to two line ends and what closes a text go on its last statement: DEFM "OK",$0D,$00.
bool EndsText(const DataGroup& text, uint8_t byte) {
  if (text.ending > 0 && ClosesText(text.bytes.back())) return false;
  return ClosesText(byte) || ((byte == '\r' || byte == '\n') && text.ending < 2);
}

// Whether the item joins the group; the item carries neither label nor comment.
bool AddToGroup(const ExportContext& context, DataGroup& group, DataKind kind, const Item& item) {
  if (group.Empty()) return false;
  if (group.kind == DataKind::Text && kind == DataKind::Bytes &&
      EndsText(group, static_cast<uint8_t>(item.operand))) {
    group.bytes.push_back(static_cast<uint8_t>(item.operand));
    ++group.ending;
    return true;
  }
  if (kind != group.kind || group.ending > 0) return false;
  Append(context, group, item);
  return true;
}

void StartGroup(const ExportContext& context, DataGroup& group, DataKind kind, const Item& item,
                std::string comment) {
  group = DataGroup{};
  group.kind = kind;
  group.comment = std::move(comment);
  Append(context, group, item);
}

// How many bytes from index on have the value of the byte at index.
std::size_t RunLength(const std::vector<uint8_t>& bytes, std::size_t index) {
  std::size_t end = index;
  while (end < bytes.size() && bytes[end] == bytes[index]) ++end;
  return end - index;
}

// How many bytes from index on go into one DEFB list: up to 8, none of a fill among them.
std::size_t ListLength(const std::vector<uint8_t>& bytes, std::size_t index) {
  std::size_t count = 1;
  while (count < BytesPerList && index + count < bytes.size() &&
         RunLength(bytes, index + count) < ShortestFill) {
    ++count;
  }
  return count;
}

// Fill as "DEFS count,value", the rest as DEFB lists; a byte on a statement of its own shows
// its character.
void EmitByteData(const ExportContext& context, const std::vector<uint8_t>& bytes,
                  std::string comment) {
  for (std::size_t index = 0; index < bytes.size();) {
    const std::size_t run = RunLength(bytes, index);
    if (run >= ShortestFill) {
      Emit(context, "DEFS " + std::to_string(run) + "," + std::string(HexByte(bytes[index])),
           comment);
      index += run;
    } else {
      const std::size_t count = ListLength(bytes, index);
      const std::string character = count == 1 ? ByteCharacter(bytes[index]) : "";
      Emit(context, DefbStatement(bytes.data() + index, count), JoinComments(character, comment));
      index += count;
    }
    comment.clear();
  }
}

void EmitWordData(const ExportContext& context, const std::vector<std::string>& words,
                  std::string comment) {
  for (std::size_t from = 0; from < words.size(); from += WordsPerList) {
    std::string statement = "DEFW ";
    for (std::size_t index = from; index < std::min(words.size(), from + WordsPerList); ++index) {
      if (index != from) statement += ',';
      statement += words[index];
    }
    Emit(context, statement, comment);
    comment.clear();
  }
}

// Between the quotes go the printable characters but the quote itself and the backslash, which
// both assemblers read as an escape; the others, as a last character with bit 7 set, are
// written as numbers in the same list: DEFM "LIS",$D4.
bool Quotable(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\';
}

std::string DefmStatement(const uint8_t* bytes, std::size_t count) {
  std::string list;
  bool quoted = false;
  for (const uint8_t* byte = bytes; byte != bytes + count; ++byte) {
    const bool quotable = Quotable(*byte);
    if (quoted && !quotable) {
      list += '"';
      quoted = false;
    }
    if (!quoted) {
      if (!list.empty()) list += ',';
      if (quotable) list += '"';
      quoted = quotable;
    }
    if (quotable) {
      list += static_cast<char>(*byte);
    } else {
      list += HexByte(*byte);
    }
  }
  if (quoted) list += '"';
  return "DEFM " + list;
}

// The text as DEFM lines of 32 characters, its ending on the last of them.
void EmitText(const ExportContext& context, const DataGroup& text) {
  const std::size_t characters = text.bytes.size() - text.ending;
  std::string comment = text.comment;
  for (std::size_t from = 0; from < characters; from += CharactersPerDefmLine) {
    const std::size_t count = std::min(CharactersPerDefmLine, characters - from);
    const std::size_t ending = from + count == characters ? text.ending : 0;
    Emit(context, DefmStatement(text.bytes.data() + from, count + ending), comment);
    comment.clear();
  }
}

void EmitGroup(const ExportContext& context, DataGroup& group) {
  switch (group.kind) {
    case DataKind::Bytes: EmitByteData(context, group.bytes, group.comment); break;
    case DataKind::Words: EmitWordData(context, group.words, group.comment); break;
    case DataKind::Text: EmitText(context, group); break;
  }
  group = DataGroup{};
}

// "from L8000+3, L8040", or nothing.
std::string WhereFrom(const ExportContext& context, uint16_t address) {
  const auto entry = context.referrers.find(address);
  if (entry == context.referrers.end()) return "";
  std::string text = "from ";
  for (const std::string& place : entry->second) {
    if (&place != &entry->second.front()) text += ", ";
    text += place;
  }
  return text;
}

// The labels of a statement, the last of them with the places the statement is reached from.
void EmitLabels(const ExportContext& context, const std::vector<std::string>& names,
                uint16_t address) {
  for (const std::string& name : names) {
    std::string line = name + ":";
    if (&name == &names.back()) AppendComment(line, WhereFrom(context, address));
    context.sink(line);
  }
}

// "NAME:   EQU $8003", for a name of an address where no statement starts.
void EmitEqu(const ExportContext& context, std::string_view name, uint16_t address) {
  std::string line = std::string(name) + ":";
  line.resize(std::max(line.size() + 1, StatementColumn), ' ');
  context.sink(line + "EQU " + HexWord(address));
}

// The user's names that no label line of the source defines, right below the ORG line, in
// address order: those of addresses in the piece, and with the first piece those of addresses
// outside every piece, so that each is defined once.
void EmitUserEqus(const ExportContext& context, bool firstPiece) {
  if (context.options.names == nullptr) return;
  const SymbolTable& all = *context.options.names;
  // The first piece looks at every name; any other only at those of its own addresses.
  const auto own = [&](const auto& entry) { return firstPiece || entry.first < context.stop; };
  for (auto entry = firstPiece ? all.begin() : all.lower_bound(context.start);
       entry != all.end() && own(*entry); ++entry) {
    const auto& [address, names] = *entry;
    const uint16_t piece = context.labels.PieceOf(address).value_or(context.start);
    if (piece != context.start || context.labels.StartsItem(address)) continue;
    for (const std::string& name : names) EmitEqu(context, name, address);
  }
}

// Where each statement is reached from, from every piece: the places of each piece in turn.
Referrers ReferrersIn(const MemoryImage& image, std::span<const ListedSpan> pieces,
                      LabelChoice choice, const SourceLabels& labels) {
  Referrers referrers;
  for (const ListedSpan& piece : pieces) {
    for (auto& [address, places] : FindReferrers(image, piece.start, piece.end, choice, labels)) {
      std::vector<std::string>& known = referrers[address];
      known.insert(known.end(), std::make_move_iterator(places.begin()),
                   std::make_move_iterator(places.end()));
    }
  }
  return referrers;
}

void ExportPiece(const ExportContext& context, bool firstPiece) {
  Emit(context, "ORG " + HexWord(context.start), "");
  EmitUserEqus(context, firstPiece);
  const SourceLabels& labels = context.labels;
  const auto stop = static_cast<int32_t>(context.stop);
  DataGroup group;
  ForEachItem(context.image, context.start, stop, [&](const Item& item) {
    const std::vector<std::string> names = labels.Defined(item.address);
    const std::optional<DataKind> kind = GroupedKind(context, item);
    // A label or a comment starts a statement: it names, or speaks of, that address.
    std::string comment =
        kind ? UserComment(context, item.address, uint32_t{item.address} + item.length) : "";
    if (kind && names.empty() && comment.empty() && AddToGroup(context, group, *kind, item)) {
      return true;
    }
    EmitGroup(context, group);
    EmitLabels(context, names, item.address);
    if (kind) {
      StartGroup(context, group, *kind, item, std::move(comment));
    } else {
      ExportItem(context, item);
    }
    return true;
  });
  EmitGroup(context, group);
}

// The range as the one piece of a source: its start counts with its low 16 bits only.
ListedSpan OnePiece(int32_t start, int32_t end) { return {static_cast<uint16_t>(start), end}; }

}  // namespace

std::vector<ExportedLabel> ExportLabels(const MemoryImage& image,
                                        std::span<const ListedSpan> pieces,
                                        const ExportOptions& options) {
  const SourceLabels labels(image, pieces, options.labels, options.names);
  std::vector<ExportedLabel> defined;
  for (uint32_t address = 0; address <= 0xFFFF; ++address) {
    for (std::string& name : labels.Defined(static_cast<uint16_t>(address))) {
      defined.push_back({std::move(name), static_cast<uint16_t>(address)});
    }
  }
  return defined;
}

std::vector<ExportedLabel> ExportLabels(const MemoryImage& image, int32_t start, int32_t end,
                                        const ExportOptions& options) {
  const ListedSpan piece = OnePiece(start, end);
  return ExportLabels(image, {&piece, 1}, options);
}

void ExportSource(const MemoryImage& image, std::span<const ListedSpan> pieces,
                  const ExportOptions& options, const SourceLineSink& sink) {
  const SourceLabels labels(image, pieces, options.labels, options.names);
  const Referrers referrers = options.whereFromComments
                                  ? ReferrersIn(image, pieces, options.labels, labels)
                                  : Referrers{};
  for (const ListedSpan& piece : pieces) {
    const uint32_t stop = std::max<uint32_t>(piece.start, RangeStop(piece.end));
    ExportPiece({image, options, labels, piece.start, stop, referrers, sink},
                &piece == &pieces.front());
  }
}

void ExportSource(const MemoryImage& image, int32_t start, int32_t end,
                  const ExportOptions& options, const SourceLineSink& sink) {
  const ListedSpan piece = OnePiece(start, end);
  ExportSource(image, {&piece, 1}, options, sink);
}
