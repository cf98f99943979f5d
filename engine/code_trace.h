// Telling code from data. The flow of the program is followed from its entry points: every
// instruction a path reaches is code. What no path reaches is judged by what it looks like:
// tables of addresses that the code loads lead to more code, whole stretches that read as
// instructions a programmer would write lead to more code, and the rest is data (texts where
// the bytes spell them). The result is a role for every address of the range, and the places
// where the flow could not be followed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/memory_image.h"
#include "engine/operation.h"

// What a routine takes from behind the RST or CALL that reaches it: it reads the bytes through
// its return address and returns behind them, so the code goes on after them.
enum class ArgumentKind : uint8_t {
  Bytes,   // count bytes
  Word,    // one little-endian word
  String,  // characters up to and including a zero byte
};

struct CallArguments {
  uint16_t target;  // the routine: a restart address ($08) or a called address
  ArgumentKind kind;
  uint16_t count = 1;  // Bytes only
  bool operator==(const CallArguments&) const = default;
};

struct TraceRequest {
  int32_t start = 0;  // the range, as DisassembleRange takes it
  int32_t end = 0;
  // Where the program is entered, besides start, the restart addresses and $0066.
  std::vector<uint16_t> entries{};
  std::vector<CallArguments> arguments{};  // a later rule for the same routine wins
};

enum class ByteRole : uint8_t {
  Outside,        // not in the traced range
  Instruction,    // the first byte of an instruction
  InInstruction,  // a later byte of one
  Byte,           // a byte of data
  Word,           // the first byte of a word of data: an entry of an address table, an argument
  WordHigh,       // its second byte
  Text,           // a character of a text
};

constexpr bool IsCode(ByteRole role) {
  return role == ByteRole::Instruction || role == ByteRole::InInstruction;
}

enum class LostFlowKind : uint8_t {
  ComputedJump,       // JP (HL), JP (IX), JP (IY): the target is in a register
  RewrittenTarget,    // JP nn or CALL nn whose nn the program stores into
  PathsOverlap,       // another path starts an instruction inside this one, at detail
  RunsIntoData,       // the path goes on into bytes that are data, at detail
  ReturnAddressRead,  // a call to detail, which takes its return address off the stack
};

struct LostFlow {
  uint16_t address;  // the instruction where the flow was lost
  LostFlowKind kind;
  uint16_t detail = 0;
  bool operator==(const LostFlow&) const = default;
};

// The rule of the trace that decided bytes: for code, where the path that decoded them started;
// for data and texts, what found them.
enum class TraceRule : uint8_t {
  RangeStart,          // code: the start of the range
  Entry,               // code: an entry point named by the user, at
  UserCode,            // code: the user's code mark
  MachineEntry,        // code: a restart address or $0066 with a routine there, at
  ReachedFrom,         // code: the jump or call at at
  JumpTable,           // code: a table of count JP nn at at
  AddressTableTarget,  // code: a word of the table of addresses at at leads there
  PointedRoutine,      // code: a word of the data with pointers at at leads there
  LoadedRoutine,       // code: a routine whose address the LD at at loads
  ReadsAsCode,         // code: unreached bytes that read as code from end to end
  UserByte,            // data: the user's byte mark
  UserWord,            // data: the user's word mark
  ArgumentBytes,       // data: the bytes behind the call or restart at at
  ArgumentWord,        // data: the word behind the call or restart at at
  ArgumentString,      // text: the string behind the call or restart at at
  ReadArguments,       // data: the arguments behind the call or restart at at, which the
                       // routine at count reads through its return address
  AddressTable,        // data: a table of count words to code, its address loaded by the LD at at
  ZeroEndedText,       // text: count characters at at and a zero
  PointedText,         // text: count characters (and a zero) that the pointers at at lead to
  Loaded,              // data: no path reaches it, and the LD at at loads its address
  UnreachedText,       // text: printable characters, mostly letters, that no path reaches
  Fill,                // data: at least three of the byte at, $00 or $FF, that no path reaches
  Unreached,           // data: no path reaches it and it does not read as code
};

constexpr bool DecidesCode(TraceRule rule) { return rule <= TraceRule::ReadsAsCode; }

struct TraceReason {
  TraceRule rule = TraceRule::Unreached;
  // The jump's or call's mnemonic in a region of ReachedFrom or an argument rule: the trace
  // leaves it None, TraceRegions decodes it.
  Mnemonic via = Mnemonic::None;
  uint16_t at = 0;
  uint16_t count = 0;
  bool operator==(const TraceReason&) const = default;
};

// A rule that fired on the bytes from first to last. Code notes are made one for each
// path that decodes instructions (it spans them), data notes one for each mark, table, text or
// argument found, and a Loaded note for the one byte at each address that LD rr,nn loads;
// UnreachedText, Fill and Unreached are what no note covers. trace_reasons.h makes regions of
// them when they are asked for, so that a trace costs hardly more for its reasons.
struct TraceNote {
  uint16_t first;
  uint16_t last;
  TraceReason reason;
  bool operator==(const TraceNote&) const = default;
};

// What the rules found in one range traced.
struct TracedRange {
  uint32_t start = 0;  // the range, up to stop
  uint32_t stop = 0;
  std::vector<TraceNote> notes;  // in the order the rules fired
};

struct CodeTrace {
  std::vector<ByteRole> roles = std::vector<ByteRole>(MemorySize, ByteRole::Outside);
  // Range by range, each range's in address order and each at an instruction of the result.
  std::vector<LostFlow> lostFlows;
  std::vector<TracedRange> ranges;  // in the order traced
};

// Traces the range of image. userMarked holds the addresses whose mark in image the user set:
// a byte or word mark is data that no path enters, a code mark is where a path starts (a run
// of them starts one at its first address). Other marks of image are not read.
CodeTrace TraceCode(const MemoryImage& image, const AddressSet& userMarked,
                    const TraceRequest& request);

// The same, asking cancelled before each path it follows and each stretch it judges; nothing
// when that answers true.
std::optional<CodeTrace> TraceCode(const MemoryImage& image, const AddressSet& userMarked,
                                   const TraceRequest& request,
                                   const std::function<bool()>& cancelled);

// The range of each request in turn, each traced as if alone, into one result: where ranges
// overlap, the roles of the later one hold. What the image needs is prepared once, so that the
// cost is that of the bytes traced, however many ranges hold them.
std::optional<CodeTrace> TraceCode(const MemoryImage& image, const AddressSet& userMarked,
                                   std::span<const TraceRequest> requests,
                                   const std::function<bool()>& cancelled);

// Turns the result into marks: data as bytes and words, code and everything outside the ranges
// as code. The marks of userMarked stay as they are.
void ApplyTrace(const CodeTrace& trace, MemoryImage& image, const AddressSet& userMarked);

// The addresses the trace found to be characters of texts: an export writes them as DEFM.
AddressSet TextAddresses(const CodeTrace& trace);

// What the listing says at such a place: "flow lost: runs into data at $8010".
std::string LostFlowText(const LostFlow& lost);
