#include "engine/source_export.h"

#include <algorithm>
#include <vector>

#include "engine/hex_text.h"
#include "engine/name_tables.h"
#include "engine/range_driver.h"

namespace {

constexpr std::size_t StatementColumn = 8;
constexpr std::size_t CommentColumn = 32;
constexpr uint32_t BytesPerDefbLine = 16;
constexpr std::size_t CharactersPerDefmLine = 32;

struct ExportContext {
  const MemoryImage& image;
  const ExportOptions& options;
  const SourceLabels& labels;
  uint32_t stop;  // the first address behind the range, up to 65536
  const SourceLineSink& sink;
};

void Emit(const ExportContext& context, std::string_view statement, std::string_view comment) {
  std::string line(StatementColumn, ' ');
  line += statement;
  if (!comment.empty()) {
    line.resize(std::max(line.size() + 1, CommentColumn), ' ');
    line += "; ";
    line += comment;
  }
  context.sink(line);
}

std::string JoinComments(std::string_view first, std::string_view second) {
  if (first.empty() || second.empty()) return std::string(first.empty() ? second : first);
  return std::string(first) + " ; " + std::string(second);
}

// The user's comments on the addresses the item covers: normally the one on its own line, but
// after the marks have changed a line's address may fall inside an item.
std::string UserComment(const ExportContext& context, uint16_t address, uint32_t behind) {
  std::string comment;
  if (context.options.comments == nullptr) return comment;
  const CommentMap& comments = *context.options.comments;
  for (auto entry = comments.lower_bound(address);
       entry != comments.end() && entry->first < behind; ++entry) {
    comment = JoinComments(comment, entry->second);
  }
  return comment;
}

// The bytes from address on as DEFB lines, the comment on the first of them.
void EmitBytes(const ExportContext& context, uint32_t address, uint32_t count,
               std::string comment) {
  for (uint32_t line = 0; line < count; line += BytesPerDefbLine) {
    std::string statement = "DEFB ";
    for (uint32_t index = line; index < std::min(count, line + BytesPerDefbLine); ++index) {
      if (index != line) statement += ',';
      statement += HexByte(context.image.bytes[address + index]);
    }
    Emit(context, statement, comment);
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
  if (operation.mnemonic == "IN" && operation.operands[0].kind == OperandKind::PortC) {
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

// The characters of a text, gathered from its byte data items until the text ends.
struct TextRun {
  uint32_t first = 0;
  std::vector<uint8_t> bytes;
};

bool IsTextCharacter(const ExportContext& context, const Item& item) {
  return context.options.texts != nullptr && item.kind == ItemKind::ByteData &&
         item.prefixes == 0 && (*context.options.texts)[item.address];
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

// The text as DEFM lines, with the user's comments on its addresses on the first of them.
void EmitText(const ExportContext& context, TextRun& text) {
  if (text.bytes.empty()) return;
  std::string comment =
      UserComment(context, static_cast<uint16_t>(text.first), text.first + text.bytes.size());
  for (std::size_t from = 0; from < text.bytes.size(); from += CharactersPerDefmLine) {
    const std::size_t count = std::min(CharactersPerDefmLine, text.bytes.size() - from);
    Emit(context, DefmStatement(text.bytes.data() + from, count), comment);
    comment.clear();
  }
  text.bytes.clear();
}

// "NAME:   EQU $8003", for a name of an address where no statement starts.
void EmitEqu(const ExportContext& context, std::string_view name, uint16_t address) {
  std::string line = std::string(name) + ":";
  line.resize(std::max(line.size() + 1, StatementColumn), ' ');
  context.sink(line + "EQU " + HexWord(address));
}

// The user's names that no label line of the source defines, right below the ORG line.
void EmitUserEqus(const ExportContext& context) {
  if (context.options.names == nullptr) return;
  for (const auto& [address, names] : *context.options.names) {
    if (context.labels.StartsItem(address)) continue;
    for (const std::string& name : names) EmitEqu(context, name, address);
  }
}

}  // namespace

std::vector<ExportedLabel> ExportLabels(const MemoryImage& image, int32_t start, int32_t end,
                                        const ExportOptions& options) {
  const SourceLabels labels(image, start, end, options.labels, options.names);
  std::vector<ExportedLabel> defined;
  for (uint32_t address = 0; address <= 0xFFFF; ++address) {
    for (std::string& name : labels.Defined(static_cast<uint16_t>(address))) {
      defined.push_back({std::move(name), static_cast<uint16_t>(address)});
    }
  }
  return defined;
}

void ExportSource(const MemoryImage& image, int32_t start, int32_t end,
                  const ExportOptions& options, const SourceLineSink& sink) {
  const SourceLabels labels(image, start, end, options.labels, options.names);
  const ExportContext context{image, options, labels, RangeStop(end), sink};
  Emit(context, "ORG " + HexWord(start), "");
  EmitUserEqus(context);
  // A label ends a text: it names the address of a statement.
  TextRun text;
  ForEachItem(image, start, end, [&](const Item& item) {
    const bool character = IsTextCharacter(context, item);
    const std::vector<std::string> names = labels.Defined(item.address);
    if (!character || !names.empty()) EmitText(context, text);
    for (const std::string& name : names) sink(name + ":");
    if (!character) {
      ExportItem(context, item);
      return true;
    }
    if (text.bytes.empty()) text.first = item.address;
    text.bytes.push_back(static_cast<uint8_t>(item.operand));
    return true;
  });
  EmitText(context, text);
}
