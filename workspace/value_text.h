// The typed values the user gives the program, read from their text: addresses, ranges,
// argument rules and label names, from the desktop's boxes, the batch tool's options, project
// files and symbol files. Each place keeps the syntax it has always taken and says what is
// wrong in its own words; every reader gives the value or an InputError with those words, and
// every number goes through one digit reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/code_trace.h"

// What the user sees when a value is refused: a message box's text, a usage error, or the
// fault a file reader puts behind "line N: ".
struct InputError {
  std::string message;
};

// A value read, or the error that refused it.
template <typename T>
class Read {
 public:
  Read(T value) : outcome_(std::move(value)) {}
  Read(InputError error) : outcome_(std::move(error)) {}

  explicit operator bool() const { return std::holds_alternative<T>(outcome_); }
  const T& operator*() const { return std::get<T>(outcome_); }
  const T* operator->() const { return &std::get<T>(outcome_); }
  const std::string& error() const { return std::get<InputError>(outcome_).message; }

 private:
  std::variant<T, InputError> outcome_;
};

struct AddressRange {
  uint16_t first;
  uint16_t last;  // inclusive
  bool operator==(const AddressRange&) const = default;
};

// ---- Digits ----------------------------------------------------------------------------------

// The value of a digit of base 10 or 16 (either case), or -1 when it is none.
int DigitValue(char character, unsigned base);

struct DigitsValue {
  std::optional<uint64_t> exact;  // empty once the value passes 64 bits
  uint32_t low32;                 // the low 32 bits, however long the digits run
};

// Empty when digits is empty or holds a character that is no digit of base.
std::optional<DigitsValue> ReadDigits(std::string_view digits, unsigned base);

// ---- The desktop's boxes ---------------------------------------------------------------------

struct AddressValue {
  uint32_t wrapped;  // the value in 32-bit two's-complement arithmetic, wrapped on overflow
  bool above16Bits;  // the true value exceeds 65535
};

// Decimal digits, or hexadecimal digits after one leading "$" or "#"; "", "$" and "#" read as 0.
// "Wrong number!" otherwise.
Read<AddressValue> ReadBoxAddress(std::string_view text);
// A rule as ReadOptionRule takes it; "Wrong rule!" and the form otherwise.
Read<CallArguments> ReadBoxRule(std::string_view text);
// A name both assemblers take as a label; "Wrong name!" otherwise.
Read<std::string_view> ReadBoxLabel(std::string_view text);

// Bytes to look for, each a value or a wildcard (empty) that any byte matches.
using BytePattern = std::vector<std::optional<uint8_t>>;
// Hexadecimal pairs ("CD", "c3") and wildcards ("?" or "??"), separated by spaces: "CD ?? 00".
// "Wrong pattern!" and what is wrong otherwise; nothing to look for is wrong too.
Read<BytePattern> ReadBoxBytePattern(std::string_view text);

// ---- The batch tool's options ----------------------------------------------------------------
// option is the option's name as the error names it: "--start".

// An address as a box takes it, but with a digit and no more than 65535.
Read<uint16_t> ReadOptionAddress(std::string_view text, std::string_view option);
// ADDR, or FIRST-LAST with FIRST not above LAST.
Read<AddressRange> ReadOptionRange(std::string_view text, std::string_view option);
// What follows a RST or CALL: the routine's address as an option takes it, a colon, and byte,
// word, bytes:COUNT (COUNT 1 to MostArgumentBytes) or string: "8:byte", "#1234:bytes:3".
Read<CallArguments> ReadOptionRule(std::string_view text, std::string_view option);

// The most bytes bytes:COUNT takes: more than any routine reads from behind its call.
constexpr unsigned MostArgumentBytes = 256;
// The rule as the readers take it back: "$0008:byte", "$1234:bytes:3".
std::string ArgumentRuleText(const CallArguments& rule);

// ---- Project files ---------------------------------------------------------------------------

// "$" and hexadecimal digits, up to $FFFF.
Read<uint16_t> ReadProjectAddress(std::string_view text);
// ADDR or FIRST-LAST, both as ReadProjectAddress takes them, FIRST not above LAST.
Read<AddressRange> ReadProjectRange(std::string_view text);
// An address as ReadProjectAddress takes it, or a start outside memory in signed 32-bit decimal.
Read<int32_t> ReadProjectStart(std::string_view text);
// Decimal digits, up to the largest 64-bit value.
Read<uint64_t> ReadProjectSize(std::string_view text);
// A rule as ReadOptionRule takes it.
Read<CallArguments> ReadProjectRule(std::string_view text);
// A name both assemblers take as a label.
Read<std::string_view> ReadProjectLabel(std::string_view text);

// ---- Symbol files ----------------------------------------------------------------------------

// A name both assemblers take as a label.
Read<std::string_view> ReadSymbolName(std::string_view text);
// The value given to name: decimal, $hex, #hex, 0xhex, or hex with a trailing H that starts
// with a digit; up to $FFFF.
Read<uint16_t> ReadSymbolValue(std::string_view text, std::string_view name);
