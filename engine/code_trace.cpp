#include "engine/code_trace.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "engine/decoder.h"
#include "engine/hex_text.h"
#include "engine/inline_arguments.h"
#include "engine/range_driver.h"

namespace {

// Where the Z80 itself enters a program: the eight restart addresses and the non-maskable
// interrupt.
constexpr uint16_t MachineEntries[] = {0x00, 0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x66};

// The ED opcodes that assemblers write. The rest repeat NEG, RETN, IM or the shorter forms of
// LD (nn),HL and LD HL,(nn), are the undocumented IN F,(C) and OUT (C),0, or do nothing.
constexpr std::array<bool, 256> WrittenEdOpcodes = [] {
  std::array<bool, 256> written{};
  for (int opcode : {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,
                     0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B,
                     0x5E, 0x5F, 0x60, 0x61, 0x62, 0x67, 0x68, 0x69, 0x6A, 0x6F, 0x72, 0x73,
                     0x78, 0x79, 0x7A, 0x7B}) {
    written[opcode] = true;
  }
  for (int block : {0xA0, 0xA8, 0xB0, 0xB8}) {
    for (int offset = 0; offset < 4; ++offset) written[block + offset] = true;
  }
  return written;
}();

bool NamesIndexRegister(const OperandInfo& operand) {
  const auto name = static_cast<Register>(operand.value);
  if (operand.kind == OperandKind::Indexed) return true;
  return (operand.kind == OperandKind::Register || operand.kind == OperandKind::Indirect) &&
         (name == Register::IX || name == Register::IY);
}

bool NamesIndexHalf(const OperandInfo& operand) {
  const auto name = static_cast<Register>(operand.value);
  return operand.kind == OperandKind::Register && name >= Register::IXH && name <= Register::IYL;
}

template <class Test>
bool AnyOperand(const Operation& operation, Test test) {
  return std::any_of(operation.operands.begin(), operation.operands.end(), test);
}

// Whether a programmer or a compiler writes this instruction. Bytes that no path reaches and
// that decode to anything else are data: zero and $FF fill (NOP, RST $38), HALT and a register
// loaded from itself (the "v", "@", "I", "R", "[", "d" and "m" of texts), an index prefix in
// front of an instruction that does not use it, and the undocumented forms.
bool WouldBeWritten(const Item& item) {
  if (item.kind != ItemKind::Instruction || item.prefixes > 1) return false;
  const Operation& operation = *item.operation();
  if (item.prefixes == 1 &&
      (!AnyOperand(operation, NamesIndexRegister) || AnyOperand(operation, NamesIndexHalf))) {
    return false;
  }
  switch (item.page) {
    case Page::ED: return WrittenEdOpcodes[item.opcode];
    case Page::CB:
      return operation.mnemonic != Mnemonic::SLL &&
             !AnyOperand(operation, [](const OperandInfo& operand) {
               return operand.kind == OperandKind::RegisterCopy;
             });
    case Page::Main: break;
  }
  if (item.opcode == 0x00 || item.opcode == 0x76 || item.opcode == 0xFF) return false;
  const auto& [to, from, unused] = operation.operands;
  return !(operation.mnemonic == Mnemonic::LD && to.kind == OperandKind::Register && to == from);
}

bool IsRelativeJump(const Item& item) {
  return item.operation()->operands[0].kind == OperandKind::RelativeTarget ||
         item.operation()->operands[1].kind == OperandKind::RelativeTarget;
}

// JP nn and CALL nn: the target is a word of the instruction, its last two bytes.
bool HasTargetWord(const Item& item) {
  return (item.flow() == FlowKind::Jump || item.flow() == FlowKind::Call) &&
         !item.operation()->indirect && !IsRelativeJump(item);
}

// How far a probe of unreached bytes follows them as code before it gives up on finding where
// they end: longer than any routine without a jump or return in a program of ours.
constexpr int ProbeInstructions = 32;
// The instructions at the start of a range that must read as code for it to be entered when
// the user names entries: a header stops reading as code within them.
constexpr int FirstInstructionsRead = 4;
// A table of addresses leads to at least this many different places: a single word in front
// of code is as likely to be anything else, and so are words that repeat one value (a run of
// zeros leads to $0000 again and again).
constexpr std::size_t FewestTableEntries = 2;
// The words of data that are read for pointers to texts and routines: more than any array of
// structures of ours holds.
constexpr uint32_t MostPointerWords = 64;
// JP nn in a row that make a table of jumps: two could be anything else.
constexpr uint32_t FewestTableJumps = 3;
// Bytes of $00 or $FF in a row that are padding: code holds two in a row (LD BC,$0000), but
// hardly ever three.
constexpr uint32_t ShortestPadding = 3;
// Printable characters in a row that make a text, when letters and blanks are the most of them.
constexpr uint32_t ShortestText = 4;
// Words in a row that each lead to a known instruction and make a table of vectors: two could
// be anything else.
constexpr uint32_t FewestVectors = 3;
// A pattern of up to this many bytes, repeated at least so often, is fill or a table of
// records: code repeats itself four times at most (RRCA four times for a nibble).
constexpr uint32_t LongestPattern = 4;
constexpr uint32_t FewestRepeats = 5;
// A font of 8 by 8 cells: this many characters in a row, each with a blank row at the same
// place, is no code.
constexpr uint32_t FontCell = 8;
constexpr uint32_t ShortestFont = 16;
// Rounds of looking at unreached bytes, each after following what the last one found. A program
// needs a few (those of the tests and the corpus at most 6: a table leads to routines that load
// another table ...); a chain of pieces each found only through the one before would take a
// round a piece, and every round goes over the whole range: after this many, what is still
// unreached is data.
constexpr int MostRounds = 64;
// Rounds of the sweep: each round sweeps every gap; a round after the first finds only what
// the paths of the one before left, and the programs of the corpus need at most three.
constexpr int MostSweeps = 3;

bool IsPrintable(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }
bool IsLetterOrBlank(uint8_t byte) {
  return byte == ' ' || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}
bool IsAlphanumeric(uint8_t byte) {
  return IsLetterOrBlank(byte) || (byte >= '0' && byte <= '9');
}

class Tracer {
 public:
  Tracer(const MemoryImage& image, const AddressSet& userMarked,
         const std::function<bool()>& cancelled);
  // Traces the range of request into trace; false, with trace unfinished, when cancelled.
  bool Trace(const TraceRequest& request, CodeTrace& trace);

 private:
  // A path to follow: where it starts and the jump or call that leads there, or, when none
  // does, -1 - the index of why it starts in gathered_.origins. Paths are many: they stay this
  // small.
  struct Path {
    uint16_t address;
    int32_t from;
    bool swept = false;  // the sweep started it, or a path the sweep started leads here
  };

  bool InRange(uint32_t address) const { return address >= start_ && address < stop_; }
  bool IsUnclassified(uint32_t address) const {
    return roles_[address] == ByteRole::Outside && found_[address] == ByteRole::Outside &&
           !userData_[address];
  }
  bool IsInstructionStart(uint32_t address) const {
    return InRange(address) && roles_[address] == ByteRole::Instruction;
  }
  uint16_t WordAt(uint32_t address) const {
    return static_cast<uint16_t>(code_->bytes[address & 0xFFFF] |
                                 code_->bytes[(address + 1) & 0xFFFF] << 8);
  }
  void Lose(uint32_t address, LostFlowKind kind, uint32_t detail = 0) {
    gathered_.lost.push_back({static_cast<uint16_t>(address), kind, static_cast<uint16_t>(detail)});
  }

  void Push(uint16_t address, int32_t from);
  void PushSwept(uint16_t address, int32_t from);
  void Push(uint16_t address, TraceReason why);
  void PushGuess(uint16_t address, TraceReason why);
  int32_t Origin(TraceReason why);
  void Begin(const TraceRequest& request);
  void NoteUserMarks();
  void Seed();
  bool PushMachineEntries();
  bool BeginsAnItem(uint32_t address) const;
  bool Cancelled();
  void FollowPaths();
  void Follow(const Path& path);
  uint32_t DecodedEnd(Path path);
  bool SweptGoesOn(const Item& item, bool first) const;
  std::optional<uint32_t> Successor(const Item& item);
  bool ReadsReturnAddress(uint16_t routine) const;
  void NoteAddresses(const Item& item);
  // The arguments behind a call of a routine: how they end, and the rule that found them.
  struct ArgumentRule {
    InlineArguments shape;
    TraceRule rule;
  };
  std::optional<ArgumentRule> ArgumentsOf(uint16_t routine) const;
  std::optional<uint32_t> ArgumentsEnd(uint32_t at, const InlineArguments& shape) const;
  void MarkArguments(uint32_t at, const ArgumentRule& rule, const Item& call);
  std::optional<uint32_t> DataWithin(uint32_t first, uint32_t behind) const;

  void Resolve();
  void SetRoles(uint32_t address, uint32_t length, ByteRole head, ByteRole tail);

  // What a round of judging the unreached bytes goes by: only what the code says of them
  // (tables, pointers and texts it loads), or also how they read.
  enum class Judging { Evidence, AlsoLooks };
  bool FindMoreEntries(Judging judging);
  bool SweepGaps();
  std::pair<uint32_t, bool> SweepPiece(uint32_t first, uint32_t behind);
  uint32_t TextEnd(uint32_t address, uint32_t behind) const;
  uint32_t FontEnd(uint32_t address, uint32_t behind) const;
  uint32_t DataLookEnd(uint32_t address, uint32_t behind) const;
  uint32_t PaddingEnd(uint32_t address, uint32_t behind) const;
  bool ExamineGap(uint32_t first, uint32_t behind, Judging judging);
  uint32_t ZeroEndedTextEnd(uint32_t address, uint32_t behind) const;
  uint32_t LettersEnd(uint32_t address, uint32_t behind) const;
  uint32_t PointedTextEnd(uint32_t address) const;
  uint32_t JumpTableEnd(uint32_t first, uint32_t behind) const;
  void MarkText(uint32_t first, uint32_t behind, TraceReason why);
  bool CouldBeRoutine(uint32_t address) const;
  bool PushIfRoutine(uint32_t address, TraceReason why);
  bool PushRoutinesPointedTo(uint32_t table, uint32_t behind);
  std::vector<uint32_t> CodeStretchStartsBeforeFill(uint32_t first, uint32_t behind) const;
  void NoteReadThrough(const Item& load);
  uint32_t AddressTableEnd(uint32_t table, uint32_t gapEnd);
  bool TargetFits(const Item& item) const;
  std::vector<uint32_t> CodeStretchStarts(uint32_t first, uint32_t behind) const;
  bool StartsLikeCode(uint32_t address) const;
  // How bytes read from an address on: as code up to where its flow ends, as no code, or as
  // plausible instructions for longer than the trace follows them.
  enum class Reading { Code, NotCode, TooLong };
  // end, when given, is where the bytes read end.
  Reading ReadAsCode(uint32_t address, int instructions = ProbeInstructions,
                     uint32_t* end = nullptr) const;
  std::optional<uint32_t> NextInstruction(const Item& item) const;

  void ClassifyUnreached();
  std::vector<LostFlow> LostFlows() const;
  void NoteLoads();

  std::unique_ptr<MemoryImage> code_ = std::make_unique<MemoryImage>();  // no marks
  const MemoryImage& image_;
  const AddressSet& userMarked_;
  const std::function<bool()>& cancelled_;
  bool stopped_ = false;
  bool followingSwept_ = false;  // the path decoded now is one the sweep started or led to
  AddressSet userData_;    // the user's byte and word marks
  // The range traced now and its request.
  const TraceRequest* request_ = nullptr;
  uint32_t start_ = 0;
  uint32_t stop_ = 0;
  std::vector<CallArguments> rules_;  // by routine, for ArgumentsOf
  // What each routine called is found to take behind its call, once it has been looked at.
  mutable std::vector<std::optional<InlineArguments>> inferred_ =
      std::vector<std::optional<InlineArguments>>(MemorySize);
  mutable AddressSet inferredKnown_;
  // What the trace of the range learns. The sets and tables by address are read only inside
  // the range, so that the next range need clear only its own addresses.
  AddressSet labels_;      // entries, and where jumps, calls and tables lead
  AddressSet referenced_;  // what LD rr,nn takes as a value: a table, a text, a routine
  AddressSet stored_;      // what the code stores into
  AddressSet pointerTables_;  // data that holds pointers to texts and routines
  AddressSet readThrough_;  // what LD rr,nn loads and the next instructions read memory at
  AddressSet probed_;      // unreached bytes already tried as a start of code
  std::vector<uint8_t> lengths_ = std::vector<uint8_t>(MemorySize, 0);  // of decoded instructions
  std::vector<ByteRole> found_ = std::vector<ByteRole>(MemorySize, ByteRole::Outside);  // found data
  // What each address of the range is found to be; Outside while that is not known.
  std::vector<ByteRole> roles_ = std::vector<ByteRole>(MemorySize, ByteRole::Outside);
  // What the trace of the range gathers as it goes; each range starts with none.
  struct Gathered {
    std::vector<std::pair<uint16_t, uint16_t>> loads;  // each referenced address, its first LD
    std::vector<Path> paths;
    std::vector<uint16_t> absoluteJumps;  // JP nn and CALL nn reached, to check for stores
    std::vector<LostFlow> lost;
    std::vector<LostFlow> overlaps;
    std::vector<TraceReason> origins;  // why paths that no jump or call leads to start
    std::vector<TraceNote> notes;
  };
  Gathered gathered_;
};

Tracer::Tracer(const MemoryImage& image, const AddressSet& userMarked,
               const std::function<bool()>& cancelled)
    : image_(image), userMarked_(userMarked), cancelled_(cancelled) {
  code_->bytes = image.bytes;
  for (uint32_t address = 0; address < MemorySize; ++address) {
    userData_[address] = userMarked[address] && image.marks[address] != MarkCode;
  }
}

// Takes up the range of request, forgetting what the range before found.
void Tracer::Begin(const TraceRequest& request) {
  request_ = &request;
  start_ = static_cast<uint16_t>(request.start);
  stop_ = std::max(RangeStop(request.end), start_);
  rules_ = request.arguments;
  std::stable_sort(rules_.begin(), rules_.end(),
                   [](const CallArguments& left, const CallArguments& right) {
                     return left.target < right.target;
                   });
  for (AddressSet* set : {&labels_, &referenced_, &stored_, &pointerTables_, &readThrough_,
                          &probed_}) {
    for (uint32_t address = start_; address < stop_; ++address) set->reset(address);
  }
  std::fill(lengths_.begin() + start_, lengths_.begin() + stop_, 0);
  std::fill(found_.begin() + start_, found_.begin() + stop_, ByteRole::Outside);
  std::fill(roles_.begin() + start_, roles_.begin() + stop_, ByteRole::Outside);
  gathered_ = {};
  NoteUserMarks();
}

void Tracer::Push(uint16_t address, int32_t from) {
  if (followingSwept_) return PushSwept(address, from);
  labels_.set(address);
  gathered_.paths.push_back({address, from});
}

// A path of the sweep: it names no label and ends where the bytes stop reading as code.
void Tracer::PushSwept(uint16_t address, int32_t from) {
  gathered_.paths.push_back({address, from, true});
}

void Tracer::Push(uint16_t address, TraceReason why) { Push(address, Origin(why)); }

// A start that only the look of the bytes suggests: it claims no place over a path that
// falls into it.
void Tracer::PushGuess(uint16_t address, TraceReason why) {
  probed_.set(address);
  gathered_.paths.push_back({address, Origin(why)});
}

int32_t Tracer::Origin(TraceReason why) {
  gathered_.origins.push_back(why);
  return -static_cast<int32_t>(gathered_.origins.size());
}

TraceReason Because(TraceRule rule, uint32_t at = 0, uint32_t count = 0) {
  return {rule, Mnemonic::None, static_cast<uint16_t>(at), static_cast<uint16_t>(count)};
}

TraceNote Note(uint32_t first, uint32_t behind, TraceReason why) {
  return {static_cast<uint16_t>(first), static_cast<uint16_t>(behind - 1), why};
}

// The user's byte and word marks in the range, a note for each run of one kind.
void Tracer::NoteUserMarks() {
  for (uint32_t address = start_; address < stop_;) {
    if (!userData_[address]) {
      ++address;
      continue;
    }
    const uint8_t mark = image_.marks[address];
    uint32_t behind = address + 1;
    while (behind < stop_ && userData_[behind] && image_.marks[behind] == mark) ++behind;
    const TraceRule rule = mark == MarkWord ? TraceRule::UserWord : TraceRule::UserByte;
    gathered_.notes.push_back(Note(address, behind, Because(rule)));
    address = behind;
  }
}

// A run of the user's code marks starts a path at its first address only: the rest of the run
// is where that path goes.
void Tracer::Seed() {
  bool previousIsCode = false;
  for (uint32_t address = start_; address < stop_; ++address) {
    const bool code = userMarked_[address] && !userData_[address];
    if (code && !previousIsCode) {
      Push(static_cast<uint16_t>(address), Because(TraceRule::UserCode));
    }
    previousIsCode = code;
  }
  for (uint16_t entry : request_->entries) Push(entry, Because(TraceRule::Entry, entry));
  // The range starts where the bytes do: when entries are given, the program may begin
  // behind a header ("AB" and a table of words), whose bytes soon stop reading as code.
  if (request_->entries.empty() || ReadAsCode(start_, FirstInstructionsRead) != Reading::NotCode) {
    Push(static_cast<uint16_t>(start_), Because(TraceRule::RangeStart));
  }
}

// The Z80 enters a restart address or $0066 only if the program puts a routine there (an RST
// that the flow reaches is followed like any call). Without one, the address is an entry when
// it begins an item (behind fill, known code or data) with an instruction a programmer writes,
// and nothing found so far covers it: a ROM fills the ones it leaves unused, and a program
// that uses no restart has other things there, which the flow and the texts find first.
bool Tracer::PushMachineEntries() {
  bool found = false;
  for (uint16_t entry : MachineEntries) {
    if (!InRange(entry) || !IsUnclassified(entry) || labels_[entry]) continue;
    if (BeginsAnItem(entry) && WouldBeWritten(DecodeItem(*code_, entry))) {
      Push(entry, Because(TraceRule::MachineEntry, entry));
      found = true;
    }
  }
  return found;
}

bool Tracer::BeginsAnItem(uint32_t address) const {
  if (address == start_) return true;
  const uint8_t before = code_->bytes[address - 1];
  return !IsUnclassified(address - 1) || before == 0x00 || before == 0xFF;
}

// Whether the caller has asked to stop; once it has, the trace stops.
bool Tracer::Cancelled() {
  stopped_ = stopped_ || cancelled_();
  return stopped_;
}

void Tracer::FollowPaths() {
  while (!gathered_.paths.empty() && !Cancelled()) {
    const Path path = gathered_.paths.back();
    gathered_.paths.pop_back();
    Follow(path);
  }
}

std::optional<uint32_t> Tracer::DataWithin(uint32_t first, uint32_t behind) const {
  for (uint32_t address = first; address < behind; ++address) {
    if (userData_[address] || found_[address] != ByteRole::Outside) return address;
  }
  return std::nullopt;
}

void Tracer::Follow(const Path& path) {
  if (const uint32_t behind = DecodedEnd(path); behind > path.address) {
    const TraceReason why = path.from >= 0 ? Because(TraceRule::ReachedFrom, path.from)
                                           : gathered_.origins[-1 - path.from];
    gathered_.notes.push_back(Note(path.address, behind, why));
  }
}

// Whether a path of the sweep takes the item: an instruction a programmer writes, not at an
// address the code loads (data it reads), and, where the path starts, not data by its look.
bool Tracer::SweptGoesOn(const Item& item, bool first) const {
  return WouldBeWritten(item) && !referenced_[item.address] &&
         !(first && DataLookEnd(item.address, stop_) > item.address);
}

// Decodes the instructions of the path; returns the end of the last, or the path's address
// when it decodes none.
uint32_t Tracer::DecodedEnd(Path path) {
  uint32_t address = path.address;
  uint32_t decodedEnd = path.address;
  int32_t from = path.from;
  followingSwept_ = path.swept;
  while (InRange(address) && lengths_[address] == 0) {
    const Item item = DecodeItem(*code_, static_cast<uint16_t>(address));
    const uint32_t behind = address + item.length;
    if (behind > stop_) break;  // the program goes on beyond the bytes we have
    if (path.swept && !SweptGoesOn(item, address == path.address)) break;
    if (const std::optional<uint32_t> data = DataWithin(address, behind)) {
      if (from >= 0) Lose(static_cast<uint32_t>(from), LostFlowKind::RunsIntoData, *data);
      break;
    }
    lengths_[address] = item.length;
    decodedEnd = behind;
    NoteAddresses(item);
    const std::optional<uint32_t> next = Successor(item);
    if (!next) break;
    from = static_cast<int32_t>(address);
    address = *next;
  }
  return decodedEnd;
}

// Where the flow goes on after the item, once the places it jumps or calls to are queued.
std::optional<uint32_t> Tracer::Successor(const Item& item) {
  const uint32_t behind = uint32_t{item.address} + item.length;
  switch (item.flow()) {
    case FlowKind::Call:
    case FlowKind::Restart: {
      const uint16_t routine = *item.Target();
      Push(routine, item.address);
      if (HasTargetWord(item)) gathered_.absoluteJumps.push_back(item.address);
      const std::optional<ArgumentRule> rule = ArgumentsOf(routine);
      if (!rule && ReadsReturnAddress(routine)) {
        Lose(item.address, LostFlowKind::ReturnAddressRead, routine);
      }
      if (!rule) return behind;
      MarkArguments(behind, *rule, item);
      if (!rule->shape.returns) return std::nullopt;
      return ArgumentsEnd(behind, rule->shape);
    }
    case FlowKind::Jump:
      if (item.operation()->indirect) {
        Lose(item.address, LostFlowKind::ComputedJump);
        return std::nullopt;
      }
      Push(*item.Target(), item.address);
      if (HasTargetWord(item)) gathered_.absoluteJumps.push_back(item.address);
      break;
    default: break;
  }
  if (!item.FallsThrough()) return std::nullopt;
  return behind;
}

// A routine that starts by taking its return address off the stack reads what stands behind
// the call (arguments), or never returns there.
bool Tracer::ReadsReturnAddress(uint16_t routine) const {
  if (!InRange(routine)) return false;
  const Operation& first = *DecodeItem(*code_, routine).operation();
  const OperandInfo& operand = first.operands[0];
  return first.mnemonic == Mnemonic::POP ||
         (first.mnemonic == Mnemonic::EX && operand.kind == OperandKind::Indirect &&
          static_cast<Register>(operand.value) == Register::SP);
}

// The addresses that LD takes as a value (pointers to tables, texts and code) and those it
// stores into. The addresses it reads or writes are no sign of where data starts: a program
// that rewrites its own operands reads and writes the middle of instructions.
void Tracer::NoteAddresses(const Item& item) {
  const Operation& operation = *item.operation();
  if (operation.mnemonic != Mnemonic::LD) return;
  const auto& [to, from, unused] = operation.operands;
  // What a path of the sweep loads is no evidence: its bytes may be data read as code.
  if (from.kind == OperandKind::Immediate16 && !followingSwept_) {
    if (!referenced_[item.operand]) gathered_.loads.emplace_back(item.operand, item.address);
    referenced_.set(item.operand);
    NoteReadThrough(item);
  }
  if (to.kind == OperandKind::Address) {
    stored_.set(item.operand);
    const bool storesPair = static_cast<Register>(from.value) != Register::A;
    if (storesPair) stored_.set(static_cast<uint16_t>(item.operand + 1));
  }
}

// How far behind LD rr,nn the trace looks for a read through rr.
constexpr int ReadThroughWindow = 4;

bool ReadsMemoryThrough(const Operation& operation, Register pair) {
  return AnyOperand(operation, [&](const OperandInfo& operand) {
    return (operand.kind == OperandKind::Indirect || operand.kind == OperandKind::Indexed) &&
           static_cast<Register>(operand.value) == pair;
  });
}

bool WritesRegister(const Operation& operation, Register pair) {
  const OperandInfo& to = operation.operands[0];
  return to.kind == OperandKind::Register && static_cast<Register>(to.value) == pair;
}

// A routine's address is loaded to be called, pushed or stored; an address that the next
// instructions read memory through (LD A,(HL) ...) is data, however its bytes read.
void Tracer::NoteReadThrough(const Item& load) {
  const auto pair = static_cast<Register>(load.operation()->operands[0].value);
  uint32_t address = uint32_t{load.address} + load.length;
  for (int count = 0; count < ReadThroughWindow && InRange(address); ++count) {
    const Item item = DecodeItem(*code_, static_cast<uint16_t>(address));
    if (item.kind != ItemKind::Instruction) return;
    const Operation& operation = *item.operation();
    if (ReadsMemoryThrough(operation, pair)) {
      readThrough_.set(load.operand);
      return;
    }
    if (WritesRegister(operation, pair) || item.flow() != FlowKind::Continues) return;
    address += item.length;
  }
}

// What the user's rule of each kind says, in the order of ArgumentKind.
constexpr InlineArguments UserShapes[] = {
    {ArgumentEnd::Count, 1}, {ArgumentEnd::Count, 2}, {ArgumentEnd::Zero}};
constexpr TraceRule UserArgumentRules[] = {TraceRule::ArgumentBytes, TraceRule::ArgumentWord,
                                           TraceRule::ArgumentString};

// The user's rule for the routine, else what its code says. The rules are sorted by routine,
// in the order given among those of one routine: the last of its run is the one that counts.
std::optional<Tracer::ArgumentRule> Tracer::ArgumentsOf(uint16_t routine) const {
  const auto behind = std::upper_bound(
      rules_.begin(), rules_.end(), routine,
      [](uint16_t target, const CallArguments& rule) { return target < rule.target; });
  if (behind != rules_.begin() && std::prev(behind)->target == routine) {
    const CallArguments& user = *std::prev(behind);
    const auto kind = static_cast<int>(user.kind);
    InlineArguments shape = UserShapes[kind];
    if (user.kind == ArgumentKind::Bytes) shape.count = user.count;
    return ArgumentRule{shape, UserArgumentRules[kind]};
  }
  if (!inferredKnown_[routine]) {
    inferredKnown_.set(routine);
    inferred_[routine] = InferInlineArguments(*code_, routine);
  }
  const std::optional<InlineArguments>& inferred = inferred_[routine];
  if (!inferred || (inferred->end == ArgumentEnd::Count && inferred->count == 0 &&
                    inferred->returns)) {
    return std::nullopt;
  }
  return ArgumentRule{*inferred, TraceRule::ReadArguments};
}

// Where the arguments from at on end: behind their last byte.
uint32_t ArgumentsStop(const MemoryImage& code, uint32_t at, const InlineArguments& shape,
                       uint32_t stop) {
  if (shape.end == ArgumentEnd::Count) return at + shape.count;
  uint32_t behind = at;
  const auto ends = [&](uint8_t byte) {
    switch (shape.end) {
      case ArgumentEnd::Zero: return byte == 0;
      case ArgumentEnd::TopBit: return (byte & 0x80) != 0;
      case ArgumentEnd::Byte: return byte == shape.endByte;
      case ArgumentEnd::Count: break;
    }
    return true;
  };
  while (behind < stop && !ends(code.bytes[behind])) ++behind;
  return behind + 1;
}

// Behind the arguments, or nothing when they run out of the range.
std::optional<uint32_t> Tracer::ArgumentsEnd(uint32_t at, const InlineArguments& shape) const {
  const uint32_t behind = ArgumentsStop(*code_, at, shape, stop_);
  if (behind > stop_) return std::nullopt;
  return behind;
}

void Tracer::MarkArguments(uint32_t at, const ArgumentRule& rule, const Item& call) {
  const uint32_t behind = std::min(ArgumentsStop(*code_, at, rule.shape, stop_), stop_);
  if (behind > at) {
    TraceReason why = Because(rule.rule, call.address);
    if (rule.rule == TraceRule::ReadArguments) why.count = *call.Target();
    gathered_.notes.push_back(Note(at, behind, why));
  }
  const bool characters = rule.shape.end != ArgumentEnd::Count;
  for (uint32_t address = at; address < behind; ++address) {
    const uint8_t byte = code_->bytes[address];
    if (rule.rule == TraceRule::ArgumentWord) {
      found_[address] = address == at ? ByteRole::Word : ByteRole::WordHigh;
    } else if (characters && IsPrintable(byte & 0x7F) && (byte < 0x80 || address + 1 == behind)) {
      found_[address] = ByteRole::Text;
    } else {
      found_[address] = ByteRole::Byte;
    }
  }
}

void Tracer::SetRoles(uint32_t address, uint32_t length, ByteRole head, ByteRole tail) {
  roles_[address] = head;
  std::fill_n(roles_.begin() + address + 1, length - 1, tail);
}

// Lays the decoded instructions out so that none overlaps another. Two paths can decode the
// same bytes from different starts (a jump into the middle of an instruction, or code that
// hides a byte behind an opcode that takes it as an operand): the start that a jump, a call or
// an entry names wins over one that is only fallen into; else the lower one stays.
void Tracer::Resolve() {
  gathered_.overlaps.clear();
  std::copy(found_.begin() + start_, found_.begin() + stop_, roles_.begin() + start_);
  uint32_t coveredEnd = start_;
  uint32_t kept = start_;
  for (uint32_t address = start_; address < stop_; ++address) {
    const uint32_t length = lengths_[address];
    if (length == 0 || DataWithin(address, address + length)) continue;
    if (address < coveredEnd) {
      if (!labels_[address] || labels_[kept]) {
        gathered_.overlaps.push_back({static_cast<uint16_t>(kept), LostFlowKind::PathsOverlap,
                             static_cast<uint16_t>(address)});
        continue;
      }
      SetRoles(kept, lengths_[kept], ByteRole::Outside, ByteRole::Outside);
      gathered_.overlaps.push_back({static_cast<uint16_t>(address), LostFlowKind::PathsOverlap,
                           static_cast<uint16_t>(kept)});
    }
    SetRoles(address, length, ByteRole::Instruction, ByteRole::InInstruction);
    kept = address;
    coveredEnd = address + length;
  }
}

// Looks at each stretch that no path reached for code that paths should start in: the targets
// of a table of addresses that the code loads, and stretches that read as code from end to end.
// True when it found some.
bool Tracer::FindMoreEntries(Judging judging) {
  bool found = false;
  for (uint32_t address = start_; address < stop_;) {
    if (!IsUnclassified(address)) {
      ++address;
      continue;
    }
    if (Cancelled()) return false;
    uint32_t gapEnd = address + 1;
    while (gapEnd < stop_ && IsUnclassified(gapEnd)) ++gapEnd;
    found = ExamineGap(address, gapEnd, judging) || found;
    address = gapEnd;
  }
  return found;
}

// The floor under everything else: what is still unreached after the evidence is swept as a
// plain disassembler would, as code wherever it reads as code and does not look like data. A
// gap is swept from its start up to an address the code loads: from there on it is data that
// the code reads. True when a path starts.
bool Tracer::SweepGaps() {
  bool found = false;
  for (uint32_t address = start_; address < stop_;) {
    if (!IsUnclassified(address)) {
      ++address;
      continue;
    }
    uint32_t gapEnd = address + 1;
    while (gapEnd < stop_ && IsUnclassified(gapEnd)) ++gapEnd;
    for (uint32_t piece = address; piece < gapEnd && !referenced_[piece];) {
      const auto [next, started] = SweepPiece(piece, gapEnd);
      found = found || started;
      piece = next;
    }
    address = gapEnd;
  }
  return found;
}

// Starts a path at first when the bytes from there read as code. Returns where the bytes read
// end (as code, as data by their look, or a byte that does not read as code) and whether a
// path starts.
std::pair<uint32_t, bool> Tracer::SweepPiece(uint32_t first, uint32_t behind) {
  if (const uint32_t end = DataLookEnd(first, behind); end > first) return {end, false};
  uint32_t end = first;
  if (ReadAsCode(first, ProbeInstructions, &end) == Reading::NotCode) return {first + 1, false};
  // One instruction that falls into known code is as likely a stray byte of data.
  const Item item = DecodeItem(*code_, static_cast<uint16_t>(first));
  if (item.FallsThrough() && IsInstructionStart(first + item.length)) return {first + 1, false};
  probed_.set(first);
  PushSwept(static_cast<uint16_t>(first), Origin(Because(TraceRule::ReadsAsCode)));
  return {std::max(end, first + 1), true};
}

// The last character of a word of a table of words, with bit 7 set; $80 ends an empty one.
bool EndsAWord(uint8_t byte) {
  return byte == 0x80 || (byte >= 0xA0 && IsPrintable(byte & 0x7F));
}

bool IsTextual(uint8_t byte) {
  return IsPrintable(byte) || byte == '\r' || byte == '\n' || byte == '\t';
}

// Where a text that starts at address ends: characters, and words whose last character has
// bit 7 set, one after the other, mostly letters and digits; address when there is none.
uint32_t Tracer::TextEnd(uint32_t address, uint32_t behind) const {
  uint32_t end = address;
  uint32_t letters = 0;
  while (end < behind) {
    const uint32_t word = end;
    while (end < behind && IsTextual(code_->bytes[end])) {
      letters += IsAlphanumeric(code_->bytes[end++]);
    }
    // A word ends in a character with bit 7 set; only $80 ends an empty one.
    if (end >= behind || !EndsAWord(code_->bytes[end])) break;
    if (end == word && code_->bytes[end] != 0x80) break;
    letters += IsAlphanumeric(code_->bytes[end++] & 0x7F);
  }
  return end - address >= ShortestText && 2 * letters > end - address ? end : address;
}

// Where bytes that look like data end: a text, words that each lead to a known instruction (a
// table of vectors), or a pattern of a few bytes repeated (fill, a table of records); address
// when they do not.
// Where a font that starts at address ends: characters of 8 bytes, each with a blank row
// ($00) at the same place in its cell, one after the other; address when there is none.
uint32_t Tracer::FontEnd(uint32_t address, uint32_t behind) const {
  uint32_t end = address;
  for (uint32_t row = 0; row < FontCell; ++row) {
    uint32_t cells = address;
    while (cells + FontCell <= behind && code_->bytes[cells + row] == 0) cells += FontCell;
    if (cells - address >= FontCell * ShortestFont) end = std::max(end, cells);
  }
  return end;
}

uint32_t Tracer::DataLookEnd(uint32_t address, uint32_t behind) const {
  if (const uint32_t end = TextEnd(address, behind); end > address) return end;
  // A font holds runs of $00 that cut the bytes into pieces: it is looked for beyond them.
  if (const uint32_t end = FontEnd(address, stop_); end > address) return std::min(end, behind);
  uint32_t words = address;
  while (words + 2 <= behind && IsInstructionStart(WordAt(words))) words += 2;
  if (words - address >= 2 * FewestVectors) return words;
  for (uint32_t period = 1; period <= LongestPattern; ++period) {
    uint32_t run = address + period;
    while (run < behind && code_->bytes[run] == code_->bytes[run - period]) ++run;
    if (run - address >= FewestRepeats * period) return run;
  }
  return address;
}

// Where padding of $00 or $FF ends: bytes that code does not hold three of in a row.
uint32_t Tracer::PaddingEnd(uint32_t address, uint32_t behind) const {
  const uint8_t fill = code_->bytes[address];
  if (fill != 0x00 && fill != 0xFF) return address;
  uint32_t end = address;
  while (end < behind && code_->bytes[end] == fill) ++end;
  return end - address >= ShortestPadding ? end : address;
}

// The gap is cut where the code refers to an address in it, since something else starts
// there, and around padding, which stands between the things a program is made of.
bool Tracer::ExamineGap(uint32_t first, uint32_t behind, Judging judging) {
  bool found = false;
  uint32_t piece = first;
  while (piece < behind) {
    // A guess that a start named elsewhere overlaps stays unreached: it is not made again.
    const uint32_t jumpsEnd = probed_[piece] ? piece : JumpTableEnd(piece, behind);
    if (jumpsEnd > piece) {
      const TraceReason why = Because(TraceRule::JumpTable, piece, (jumpsEnd - piece) / 3);
      for (uint32_t jump = piece; jump < jumpsEnd; jump += 3) {
        PushGuess(static_cast<uint16_t>(jump), why);
      }
      found = true;
      piece = jumpsEnd;
      continue;
    }
    const uint32_t tableEnd = referenced_[piece] ? AddressTableEnd(piece, behind) : piece;
    const uint32_t textEnd = tableEnd > piece ? piece : ZeroEndedTextEnd(piece, behind);
    if (textEnd > piece) {
      MarkText(piece, textEnd, Because(TraceRule::ZeroEndedText, piece, textEnd - piece - 1));
    }
    if (std::max(tableEnd, textEnd) > piece) {
      found = true;
      piece = std::max(tableEnd, textEnd);
      continue;
    }
    if (referenced_[piece] && !pointerTables_[piece]) {
      found = PushRoutinesPointedTo(piece, behind) ||
              PushIfRoutine(piece, Because(TraceRule::LoadedRoutine, piece)) || found;
    }
    if (const uint32_t paddingEnd = PaddingEnd(piece, behind); paddingEnd > piece) {
      piece = paddingEnd;
      continue;
    }
    uint32_t next = piece + 1;
    while (next < behind && !referenced_[next] && PaddingEnd(next, behind) == next) ++next;
    if (judging == Judging::AlsoLooks && !probed_[piece] && !pointerTables_[piece] &&
        !readThrough_[piece]) {
      for (uint32_t start : CodeStretchStartsBeforeFill(piece, next)) {
        PushGuess(static_cast<uint16_t>(start), Because(TraceRule::ReadsAsCode));
        found = true;
      }
    }
    piece = next;
  }
  return found;
}

// A table of jumps: JP nn after JP nn to places where code can be. Firmware publishes its
// routines through such tables for other programs, and compilers make them of switches; the
// callers are elsewhere, or a JP (HL) into the table. Returns its end, or first when there is
// none.
uint32_t Tracer::JumpTableEnd(uint32_t first, uint32_t behind) const {
  uint32_t end = first;
  while (end + 3 <= behind && code_->bytes[end] == 0xC3) {
    const uint16_t target = WordAt(end + 1);
    if (!InRange(target) || !(IsInstructionStart(target) || IsUnclassified(target))) break;
    end += 3;
  }
  return end - first >= 3 * FewestTableJumps ? end : first;
}

// A text at the start of a piece: printable characters, mostly letters, and the zero that ends
// them. Returns the end behind the zero, or address when there is none. Such bytes often read
// as plausible instructions, but code hardly ever spells a word and then holds a NOP.
uint32_t Tracer::ZeroEndedTextEnd(uint32_t address, uint32_t behind) const {
  const uint32_t end = LettersEnd(address, behind);
  return end > address && end < behind && code_->bytes[end] == 0 ? end + 1 : address;
}

// Where printable characters that make a text (long enough, mostly letters) end, or address.
uint32_t Tracer::LettersEnd(uint32_t address, uint32_t behind) const {
  uint32_t end = address;
  uint32_t letters = 0;
  while (end < behind && IsPrintable(code_->bytes[end])) {
    letters += IsLetterOrBlank(code_->bytes[end++]);
  }
  const uint32_t length = end - address;
  return length >= ShortestText && 2 * letters > length ? end : address;
}

// A text that a table of pointers leads to ends with a zero or with a character that has bit
// 7 set, which counts as one of its characters: beside other texts, its bytes are no routine
// however they read.
uint32_t Tracer::PointedTextEnd(uint32_t address) const {
  if (const uint32_t end = ZeroEndedTextEnd(address, stop_); end > address) return end;
  uint32_t end = address;
  while (end < stop_ && IsPrintable(code_->bytes[end])) ++end;
  const bool topBitEnd = end < stop_ && code_->bytes[end] >= 0xA0 &&
                         IsPrintable(code_->bytes[end] & 0x7F);
  if (!topBitEnd) return address;
  uint32_t letters = IsLetterOrBlank(code_->bytes[end] & 0x7F);
  for (uint32_t inside = address; inside < end; ++inside) {
    letters += IsLetterOrBlank(code_->bytes[inside]);
  }
  const uint32_t length = end + 1 - address;
  return length >= ShortestText && 2 * letters > length ? end + 1 : address;
}

void Tracer::MarkText(uint32_t first, uint32_t behind, TraceReason why) {
  gathered_.notes.push_back(Note(first, behind, why));
  for (uint32_t address = first; address < behind; ++address) {
    found_[address] = code_->bytes[address] == 0 ? ByteRole::Byte : ByteRole::Text;
  }
}

// Whether a routine can start at address: it begins an item or stands behind an instruction
// that ends the flow (RET, JP nn, JR), reads as code up to where its flow ends, and is no text.
bool Tracer::CouldBeRoutine(uint32_t address) const {
  if (!InRange(address) || !IsUnclassified(address) || probed_[address] || readThrough_[address]) {
    return false;
  }
  const auto byteBack = [&](uint32_t back) {
    return address >= start_ + back ? code_->bytes[address - back] : -1;
  };
  const bool behindFlowEnd = byteBack(1) == 0xC9 || byteBack(2) == 0x18 || byteBack(3) == 0xC3;
  return (BeginsAnItem(address) || behindFlowEnd) && ReadAsCode(address) != Reading::NotCode &&
         TextEnd(address, stop_) == address;
}

bool Tracer::PushIfRoutine(uint32_t address, TraceReason why) {
  if (!CouldBeRoutine(address)) return false;
  PushGuess(static_cast<uint16_t>(address), why);
  return true;
}

// Data that the code loads the address of can hold pointers beside other fields: the handlers
// and names in an array of structures. Its words are read up to the first that leads out of
// the range; when half of them or more lead to code or texts, known or found now, and two or
// more to new ones, the texts are marked and the routines traced. True when it found some.
bool Tracer::PushRoutinesPointedTo(uint32_t table, uint32_t behind) {
  std::vector<uint16_t> routines, texts;
  uint32_t words = 0;
  uint32_t pointers = 0;
  for (uint32_t word = table; word + 2 <= behind && InRange(WordAt(word)) &&
                              words < MostPointerWords;
       word += 2, ++words) {
    const uint16_t target = WordAt(word);
    if (IsInstructionStart(target) || found_[target] == ByteRole::Text) {
      ++pointers;
    } else if (IsUnclassified(target) && PointedTextEnd(target) > target) {
      texts.push_back(target);
    } else if (CouldBeRoutine(target)) {
      routines.push_back(target);
    }
  }
  pointers += static_cast<uint32_t>(routines.size() + texts.size());
  if (routines.size() + texts.size() < FewestTableEntries || 2 * pointers < words) return false;
  pointerTables_.set(table);
  for (uint16_t text : texts) {
    const uint32_t end = PointedTextEnd(text);
    const uint32_t characters = end - text - (code_->bytes[end - 1] == 0);
    MarkText(text, end, Because(TraceRule::PointedText, table, characters));
  }
  for (uint16_t routine : routines) {
    if (CouldBeRoutine(routine)) PushGuess(routine, Because(TraceRule::PointedRoutine, table));
  }
  return true;
}

// A stretch of code behind which a ROM's fill stands up to the next thing: the code is the
// stretch without the fill.
std::vector<uint32_t> Tracer::CodeStretchStartsBeforeFill(uint32_t first, uint32_t behind) const {
  std::vector<uint32_t> starts = CodeStretchStarts(first, behind);
  uint32_t fill = behind;
  while (fill > first && (code_->bytes[fill - 1] == 0x00 || code_->bytes[fill - 1] == 0xFF)) --fill;
  // The last instruction can end in a byte that looks like fill ($00F7 of JP $00F7).
  for (uint32_t end = std::max(fill, first + 1); starts.empty() && end < behind; ++end) {
    starts = CodeStretchStarts(first, end);
  }
  return starts;
}

// A table of addresses at a place the code refers to: words that each lead to code, known or
// plausible, up to where the first of that code begins. Marks the words as data and queues the
// code they lead to; returns the end of the table, or table when there is none.
uint32_t Tracer::AddressTableEnd(uint32_t table, uint32_t gapEnd) {
  std::vector<uint16_t> targets;
  uint32_t firstTarget = gapEnd;
  uint32_t end = table;
  while (end + 2 <= std::min(gapEnd, firstTarget) && (end == table || !referenced_[end])) {
    const uint16_t target = WordAt(end);
    if (target >= table && target < end + 2) break;
    if (!IsInstructionStart(target) && !StartsLikeCode(target)) break;
    if (target > end && target < gapEnd) firstTarget = std::min<uint32_t>(firstTarget, target);
    targets.push_back(target);
    end += 2;
  }
  std::vector<uint16_t> different = targets;
  std::sort(different.begin(), different.end());
  different.erase(std::unique(different.begin(), different.end()), different.end());
  if (different.size() < FewestTableEntries) return table;
  gathered_.notes.push_back(
      Note(table, end, Because(TraceRule::AddressTable, table, targets.size())));
  for (uint32_t address = table; address < end; address += 2) {
    found_[address] = ByteRole::Word;
    found_[address + 1] = ByteRole::WordHigh;
  }
  for (uint16_t target : targets) {
    if (!IsInstructionStart(target)) {
      Push(target, Because(TraceRule::AddressTableTarget, table));
    }
  }
  return end;
}

// Where the flow goes on inside unreached bytes: behind the item and any arguments it takes.
std::optional<uint32_t> Tracer::NextInstruction(const Item& item) const {
  const uint32_t behind = uint32_t{item.address} + item.length;
  const std::optional<uint16_t> target = item.Target();
  const bool calls = item.flow() == FlowKind::Call || item.flow() == FlowKind::Restart;
  const std::optional<ArgumentRule> rule = calls ? ArgumentsOf(*target) : std::nullopt;
  return rule ? ArgumentsEnd(behind, rule->shape) : behind;
}

// A jump or call out of unreached bytes must land where code can start: on a known
// instruction, on bytes not yet known, or outside the range (a call into another ROM); not in
// the middle of an instruction nor on data. A relative jump cannot leave the program.
bool Tracer::TargetFits(const Item& item) const {
  const std::optional<uint16_t> target = item.Target();
  if (!target) return true;
  if (!InRange(*target)) return !IsRelativeJump(item);
  return IsInstructionStart(*target) ||
         (IsUnclassified(*target) && PaddingEnd(*target, stop_) == *target);
}

// Where paths start in unreached bytes from first up to behind that read as code from end to
// end (instructions a programmer writes, with sensible targets, the last of which ends the flow
// or falls into a known instruction): at first and behind every instruction that ends the flow,
// so that the whole stretch is traced at once. Empty when the bytes are not code; code that
// runs into the middle of an instruction is not code.
std::vector<uint32_t> Tracer::CodeStretchStarts(uint32_t first, uint32_t behind) const {
  if (DataLookEnd(first, behind) > first) return {};  // its look outweighs its reading
  std::vector<uint32_t> starts{first};
  uint32_t address = first;
  bool flowEnds = false;
  while (address < behind) {
    if (flowEnds) starts.push_back(address);
    const Item item = DecodeItem(*code_, static_cast<uint16_t>(address));
    const std::optional<uint32_t> next = NextInstruction(item);
    if (!next || *next > behind || !WouldBeWritten(item) || !TargetFits(item)) return {};
    flowEnds = !item.FallsThrough();
    address = *next;
  }
  if (!flowEnds && !IsInstructionStart(behind)) return {};
  return starts;
}

// Whether a table's target reads as code: plausible instructions, on unreached bytes, up to a
// jump or return or into a known instruction.
bool Tracer::StartsLikeCode(uint32_t address) const { return ReadAsCode(address) == Reading::Code; }

Tracer::Reading Tracer::ReadAsCode(uint32_t address, int instructions, uint32_t* end) const {
  for (int count = 0; count < instructions; ++count) {
    if (end) *end = address;
    if (IsInstructionStart(address)) return count > 0 ? Reading::Code : Reading::NotCode;
    if (!InRange(address) || !IsUnclassified(address)) return Reading::NotCode;
    const Item item = DecodeItem(*code_, static_cast<uint16_t>(address));
    const std::optional<uint32_t> next = NextInstruction(item);
    if (!next || !WouldBeWritten(item) || !TargetFits(item)) return Reading::NotCode;
    for (uint32_t inside = address + 1; inside < *next; ++inside) {
      if (!InRange(inside) || !IsUnclassified(inside)) return Reading::NotCode;
    }
    if (end) *end = *next;
    if (!item.FallsThrough()) return Reading::Code;
    address = *next;
  }
  return Reading::TooLong;
}

// What is left is data: texts where printable characters run long enough and are mostly
// letters (a last character with bit 7 set ends many a text), single bytes elsewhere.
void Tracer::ClassifyUnreached() {
  for (uint32_t address = start_; address < stop_;) {
    if (roles_[address] != ByteRole::Outside) {
      ++address;
      continue;
    }
    uint32_t end = address;
    uint32_t letters = 0;
    while (end < stop_ && roles_[end] == ByteRole::Outside && IsPrintable(code_->bytes[end])) {
      letters += IsLetterOrBlank(code_->bytes[end]);
      ++end;
    }
    if (end < stop_ && roles_[end] == ByteRole::Outside && code_->bytes[end] >= 0xA0 &&
        IsPrintable(code_->bytes[end] & 0x7F)) {
      letters += IsLetterOrBlank(code_->bytes[end] & 0x7F);
      ++end;
    }
    const uint32_t length = end - address;
    const bool text = length >= ShortestText && 2 * letters > length;
    std::fill(roles_.begin() + address, roles_.begin() + std::max(end, address + 1),
              text ? ByteRole::Text : ByteRole::Byte);
    address = std::max(end, address + 1);
  }
}

std::vector<LostFlow> Tracer::LostFlows() const {
  std::vector<LostFlow> lost = gathered_.lost;
  lost.insert(lost.end(), gathered_.overlaps.begin(), gathered_.overlaps.end());
  for (uint16_t jump : gathered_.absoluteJumps) {
    const uint32_t word = jump + lengths_[jump] - 2;
    if (stored_[word & 0xFFFF] || stored_[(word + 1) & 0xFFFF]) {
      lost.push_back({jump, LostFlowKind::RewrittenTarget});
    }
  }
  std::erase_if(lost, [&](const LostFlow& flow) { return !IsInstructionStart(flow.address); });
  std::sort(lost.begin(), lost.end(), [](const LostFlow& left, const LostFlow& right) {
    return std::tie(left.address, left.kind, left.detail) <
           std::tie(right.address, right.kind, right.detail);
  });
  lost.erase(std::unique(lost.begin(), lost.end()), lost.end());
  return lost;
}

bool NamesItsLoad(TraceRule rule) {
  return rule == TraceRule::LoadedRoutine || rule == TraceRule::AddressTable;
}

// The addresses that LD rr,nn loads, each with the first LD that loads it: in the notes of
// routines and tables found there, whose at is that address until now, and as a Loaded note.
void Tracer::NoteLoads() {
  std::vector<std::pair<uint16_t, uint16_t>> byAddress;
  if (std::any_of(gathered_.notes.begin(), gathered_.notes.end(),
                  [](const TraceNote& note) { return NamesItsLoad(note.reason.rule); })) {
    byAddress = gathered_.loads;
    std::sort(byAddress.begin(), byAddress.end());
  }
  for (TraceNote& note : gathered_.notes) {
    if (!NamesItsLoad(note.reason.rule)) continue;
    const auto load = std::lower_bound(byAddress.begin(), byAddress.end(),
                                       std::pair<uint16_t, uint16_t>{note.reason.at, 0});
    note.reason.at = load->second;
  }
  for (const auto& [address, load] : gathered_.loads) {
    if (InRange(address)) {
      gathered_.notes.push_back(Note(address, address + 1u, Because(TraceRule::Loaded, load)));
    }
  }
}

bool Tracer::Trace(const TraceRequest& request, CodeTrace& trace) {
  Begin(request);
  Seed();
  int rounds = 0;
  int sweeps = 0;
  do {
    FollowPaths();
    if (stopped_) return false;
    Resolve();
  } while (++rounds < MostRounds &&
           (FindMoreEntries(Judging::Evidence) || PushMachineEntries() ||
            FindMoreEntries(Judging::AlsoLooks) || (sweeps++ < MostSweeps && SweepGaps())));
  if (stopped_) return false;
  ClassifyUnreached();
  std::copy(roles_.begin() + start_, roles_.begin() + stop_, trace.roles.begin() + start_);
  const std::vector<LostFlow> lost = LostFlows();
  trace.lostFlows.insert(trace.lostFlows.end(), lost.begin(), lost.end());
  NoteLoads();
  trace.ranges.push_back({start_, stop_, std::move(gathered_.notes)});
  return true;
}

}  // namespace

CodeTrace TraceCode(const MemoryImage& image, const AddressSet& userMarked,
                    const TraceRequest& request) {
  return *TraceCode(image, userMarked, request, [] { return false; });
}

std::optional<CodeTrace> TraceCode(const MemoryImage& image, const AddressSet& userMarked,
                                   const TraceRequest& request,
                                   const std::function<bool()>& cancelled) {
  return TraceCode(image, userMarked, std::span(&request, 1), cancelled);
}

std::optional<CodeTrace> TraceCode(const MemoryImage& image, const AddressSet& userMarked,
                                   std::span<const TraceRequest> requests,
                                   const std::function<bool()>& cancelled) {
  Tracer tracer(image, userMarked, cancelled);
  CodeTrace trace;
  for (const TraceRequest& request : requests) {
    if (!tracer.Trace(request, trace)) return std::nullopt;
  }
  return trace;
}

void ApplyTrace(const CodeTrace& trace, MemoryImage& image, const AddressSet& userMarked) {
  for (uint32_t address = 0; address < MemorySize; ++address) {
    if (userMarked[address]) continue;
    switch (trace.roles[address]) {
      case ByteRole::Byte:
      case ByteRole::WordHigh:
      case ByteRole::Text: image.marks[address] = MarkByte; break;
      case ByteRole::Word: image.marks[address] = MarkWord; break;
      default: image.marks[address] = MarkCode; break;
    }
  }
}

AddressSet TextAddresses(const CodeTrace& trace) {
  AddressSet texts;
  for (uint32_t address = 0; address < MemorySize; ++address) {
    texts[address] = trace.roles[address] == ByteRole::Text;
  }
  return texts;
}

std::string LostFlowText(const LostFlow& lost) {
  switch (lost.kind) {
    case LostFlowKind::ComputedJump: return "flow lost: jump to an address computed at run time";
    case LostFlowKind::RewrittenTarget: return "flow lost: the program rewrites this target";
    case LostFlowKind::PathsOverlap:
      return "flow lost: a path also starts an instruction at " + HexWord(lost.detail);
    case LostFlowKind::RunsIntoData: return "flow lost: runs into data at " + HexWord(lost.detail);
    case LostFlowKind::ReturnAddressRead:
      return "flow lost: " + HexWord(lost.detail) +
             " reads its return address; arguments may follow";
  }
  return {};
}
