/*
 * Reads typed values from text and refuses bad ones with an InputError worded for the place the
 * text came from. Every number passes through ReadDigits, which keeps an exact 64-bit value beside
 * the low 32 bits wrapped, so a caller can either refuse an overflow (NumberUpTo, SymbolNumber) or
 * flag it (BoxAddressValue). SplitBase or SymbolNumber strips the base prefix before ReadDigits
 * sees the digits. Rules and ranges are parsed once, by RuleValue and RangeValue, and shared by
 * the public readers, which mostly differ in the message they pass. Checked and LabelChecked build
 * that message only on failure, and ArgumentRuleText writes a rule back in the syntax RuleValue
 * reads.
 */
#include "workspace/value_text.h"

#include <algorithm>
#include <array>

#include "engine/hex_text.h"
#include "engine/source_labels.h"

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }
std::string Apostrophed(std::string_view text) { return "'" + std::string(text) + "'"; }

// The digits' value when it does not pass limit.
std::optional<uint64_t> NumberUpTo(std::string_view digits, unsigned base, uint64_t limit) {
  const std::optional<DigitsValue> value = ReadDigits(digits, base);
  // Fails on empty digits, a non-digit, a value past 64 bits, or one above limit; with limit
  // UINT64_MAX only the first three can refuse.
  if (!value || !value->exact || *value->exact > limit) return std::nullopt;
  return value->exact;
}

// ---- Addresses as a box and an option take them ----------------------------------------------

struct BasedDigits {
  unsigned base;
  std::string_view digits;
};

// Hexadecimal after one "$" or "#", decimal without.
BasedDigits SplitBase(std::string_view text) {
  // Only the first character is taken as the prefix, so "$$10" leaves "$10", which ReadDigits
  // refuses.
  if (text.starts_with('$') || text.starts_with('#')) return {16, text.substr(1)};
  return {10, text};
}

// A box reads a lone "$" or "#" as 0, as it reads an empty text.
std::optional<AddressValue> BoxAddressValue(std::string_view text) {
  const BasedDigits typed = SplitBase(text);
  // Caught here because ReadDigits refuses empty digits.
  if (typed.digits.empty()) return AddressValue{0, false};
  const std::optional<DigitsValue> value = ReadDigits(typed.digits, typed.base);
  if (!value) return std::nullopt;
  // "$10000" gives wrapped 65536 with above16Bits set; digits past 64 bits keep only their low 32
  // bits, and the missing exact value sets the flag.
  return AddressValue{value->low32, !value->exact || *value->exact > 0xFFFF};
}

// An option, and the routine of a rule, need a digit.
std::optional<uint16_t> OptionAddressValue(std::string_view text) {
  const BasedDigits typed = SplitBase(text);
  // Unlike the box, a lone "$" or "#" reaches ReadDigits with empty digits and is refused; "$FFFF"
  // passes, "$10000" does not.
  const std::optional<uint64_t> value = NumberUpTo(typed.digits, typed.base, 0xFFFF);
  if (!value) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

// ---- Argument rules --------------------------------------------------------------------------

struct ArgumentsName {
  std::string_view name;
  ArgumentKind kind;
};

constexpr std::array<ArgumentsName, 3> ArgumentsNames = {{
    {"byte", ArgumentKind::Bytes},
    {"word", ArgumentKind::Word},
    {"string", ArgumentKind::String},
}};

constexpr std::string_view CountedBytes = "bytes:";

std::optional<CallArguments> RuleValue(std::string_view text) {
  // Only the first colon splits, so "#1234:bytes:3" gives the routine "#1234" and the arguments
  // "bytes:3"; a text with no colon is no rule.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<uint16_t> routine = OptionAddressValue(text.substr(0, colon));
  const std::string_view arguments = text.substr(colon + 1);
  if (!routine) return std::nullopt;
  // Checked before the names, as "bytes:" is no entry of ArgumentsNames; its count is read in
  // decimal only.
  if (arguments.starts_with(CountedBytes)) {
    const std::optional<uint64_t> count =
        NumberUpTo(arguments.substr(CountedBytes.size()), 10, MostArgumentBytes);
    // COUNT runs from 1 to MostArgumentBytes: "bytes:0", "bytes:257" and "bytes:" are refused,
    // "bytes:256" is kept.
    if (!count || *count == 0) return std::nullopt;
    return CallArguments{*routine, ArgumentKind::Bytes, static_cast<uint16_t>(*count)};
  }
  // The arguments must equal a name exactly; "Byte" or "byte " matches none.
  for (const ArgumentsName& entry : ArgumentsNames) {
    if (entry.name == arguments) return CallArguments{*routine, entry.kind};
  }
  return std::nullopt;
}

// ---- Ranges ----------------------------------------------------------------------------------

// FIRST-LAST split at the first "-", or ADDR alone, each read by readAddress; a range whose
// last address lies before its first is refused with the error backwards makes.
template <typename ReadAddress, typename Backwards>
Read<AddressRange> RangeValue(std::string_view text, ReadAddress readAddress, Backwards backwards) {
  const std::size_t dash = text.find('-');
  // With no dash, substr(0, npos) hands the whole text to readAddress, so "ADDR" is a one-address
  // range; a leading dash leaves an empty first part, which the address readers here refuse.
  const Read<uint16_t> first = readAddress(text.substr(0, dash));
  if (!first) return InputError{first.error()};
  if (dash == std::string_view::npos) return AddressRange{*first, *first};
  const Read<uint16_t> last = readAddress(text.substr(dash + 1));
  if (!last) return InputError{last.error()};
  // Equal ends pass: "$10-$10" is the range of one address, while "$10-$8" goes to backwards.
  if (*last < *first) return backwards();
  return AddressRange{*first, *last};
}

// ---- Symbol files ----------------------------------------------------------------------------

std::optional<DigitsValue> SymbolNumber(std::string_view text) {
  // "$" or "#" with nothing behind reaches ReadDigits empty and is refused.
  if (text.starts_with('$') || text.starts_with('#')) return ReadDigits(text.substr(1), 16);
  // Tested before the digit check, since "0x1F" starts with the digit 0 and would otherwise be
  // read as decimal and fail on "x".
  if (text.starts_with("0x") || text.starts_with("0X")) return ReadDigits(text.substr(2), 16);
  if (text.empty() || DigitValue(text.front(), 10) < 0) return std::nullopt;
  // The leading decimal digit tells a hex number from a name: "0FFH" reads "0FF" in base 16 as
  // 255, while "FFH" was already refused above.
  if (text.ends_with('H') || text.ends_with('h')) {
    return ReadDigits(text.substr(0, text.size() - 1), 16);
  }
  return ReadDigits(text, 10);
}

// The value, or the error that message makes; the message is made only for an error, as files of
// many values read them one by one.
template <typename T, typename Message>
Read<T> Checked(std::optional<T> value, Message message) {
  if (!value) return InputError{message()};
  return *value;
}

template <typename Message>
Read<std::string_view> LabelChecked(std::string_view name, Message message) {
  if (!ValidLabelName(name)) return InputError{message()};
  return name;
}

// What the Call arguments box says of a rule it cannot read: the box proposes "$0018:" selected,
// so a word typed over it loses the routine.
constexpr std::string_view WrongRule =
    "Wrong rule! The routine, a colon, then byte, word, bytes:COUNT (1 to 256) or string: "
    "$0018:string";

constexpr std::string_view NotALabel = " is not a name both assemblers take as a label";

}  // namespace

int DigitValue(char character, unsigned base) {
  if (character >= '0' && character <= '9') return character - '0';
  // Letters count only in base 16, in either case; 0 to 9 count in any base.
  if (base == 16 && character >= 'A' && character <= 'F') return character - 'A' + 10;
  if (base == 16 && character >= 'a' && character <= 'f') return character - 'a' + 10;
  return -1;
}

std::optional<DigitsValue> ReadDigits(std::string_view digits, unsigned base) {
  if (digits.empty()) return std::nullopt;
  DigitsValue value{.exact = 0, .low32 = 0};
  for (char character : digits) {
    const int digit = DigitValue(character, base);
    if (digit < 0) return std::nullopt;
    // Unsigned arithmetic wraps modulo 2^32, so low32 still holds a value after exact is gone.
    value.low32 = value.low32 * base + static_cast<uint32_t>(digit);
    // Drops exact when exact * base + digit would pass UINT64_MAX; once empty it stays empty. In
    // base 10 "18446744073709551615" keeps exact, since 1844674407370955161 is not above
    // (UINT64_MAX - 5) / 10, but a final 6 compares against 1844674407370955160 and drops it.
    if (value.exact && *value.exact > (UINT64_MAX - static_cast<unsigned>(digit)) / base) {
      value.exact.reset();
    }
    if (value.exact) value.exact = *value.exact * base + static_cast<unsigned>(digit);
  }
  return value;
}

Read<AddressValue> ReadBoxAddress(std::string_view text) {
  return Checked(BoxAddressValue(text), [] { return "Wrong number!"; });
}

Read<CallArguments> ReadBoxRule(std::string_view text) {
  return Checked(RuleValue(text), [] { return std::string(WrongRule); });
}

Read<std::string_view> ReadBoxLabel(std::string_view text) {
  return LabelChecked(text, [&] { return "Wrong name! " + LabelNameFault(text); });
}

namespace {

std::optional<uint8_t> PatternByte(std::string_view pair) {
  // Exactly two characters: "C" or "CDE" is refused, "c3" reads 0xC3.
  const std::optional<DigitsValue> value =
      pair.size() == 2 ? ReadDigits(pair, 16) : std::nullopt;
  if (!value) return std::nullopt;
  return static_cast<uint8_t>(value->low32);
}

}  // namespace

Read<BytePattern> ReadBoxBytePattern(std::string_view text) {
  BytePattern pattern;
  std::size_t at = 0;
  // Only spaces separate words; a tab stays inside a word and gets it refused.
  while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
    // find gives npos for the last word, which min turns into the text's end.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end;
    if (word == "?" || word == "??") {
      // emplace_back() with no argument adds an empty optional, the wildcard.
      pattern.emplace_back();
    } else if (const std::optional<uint8_t> byte = PatternByte(word)) {
      pattern.emplace_back(*byte);
    } else {
      return InputError{"Wrong pattern! \"" + std::string(word) +
                        "\" is neither two hexadecimal digits nor ?? (as in CD ?? 00)"};
    }
  }
  // Reached for "" or a text of spaces alone, as no word was read.
  if (pattern.empty()) return InputError{"Wrong pattern! No byte to look for (as in CD ?? 00)"};
  return pattern;
}

Read<uint16_t> ReadOptionAddress(std::string_view text, std::string_view option) {
  return Checked(OptionAddressValue(text), [&] {
    return "bad address for " + std::string(option) + ": " + Apostrophed(text) +
           " (0 to 65535, $hex or #hex)";
  });
}

Read<AddressRange> ReadOptionRange(std::string_view text, std::string_view option) {
  // Whatever is wrong, the error names the whole range.
  const auto bad = [&] {
    return InputError{"bad range for " + std::string(option) + ": " + Apostrophed(text)};
  };
  const auto address = [](std::string_view part) {
    // This empty message is never shown: bad below replaces any error RangeValue returns.
    return Checked(OptionAddressValue(part), [] { return std::string(); });
  };
  const Read<AddressRange> range = RangeValue(text, address, bad);
  if (!range) return bad();
  return range;
}

Read<CallArguments> ReadOptionRule(std::string_view text, std::string_view option) {
  return Checked(RuleValue(text), [&] {
    return "bad rule for " + std::string(option) + ": " + Apostrophed(text) +
           " (N:byte, N:word, N:bytes:COUNT or N:string, COUNT 1 to 256)";
  });
}

std::string ArgumentRuleText(const CallArguments& rule) {
  const std::string routine = HexWord(rule.target) + ":";
  // A Bytes rule of count 1 falls through to the loop and is written as "byte"; any other count is
  // written as "bytes:COUNT".
  if (rule.kind == ArgumentKind::Bytes && rule.count != 1) {
    return routine + std::string(CountedBytes) + std::to_string(rule.count);
  }
  for (const ArgumentsName& entry : ArgumentsNames) {
    if (entry.kind == rule.kind) return routine + std::string(entry.name);
  }
  // Reached only for a kind missing from ArgumentsNames; the text then ends in the colon.
  return routine;
}

Read<uint16_t> ReadProjectAddress(std::string_view text) {
  // A value past 60 bits is no address at all; a smaller one above $FFFF is out of range.
  const std::optional<uint64_t> value =
      text.starts_with('$') ? NumberUpTo(text.substr(1), 16, UINT64_MAX / 16) : std::nullopt;
  // Covers a text without the leading "$", a lone "$", a non-hex digit and a value past 60 bits.
  if (!value) return InputError{Quoted(text) + " is not an address ($hex)"};
  if (*value > 0xFFFF) {
    return InputError{"address " + std::string(text) + " is out of range ($0000 to $FFFF)"};
  }
  return static_cast<uint16_t>(*value);
}

Read<AddressRange> ReadProjectRange(std::string_view text) {
  return RangeValue(text, ReadProjectAddress, [&] {
    return InputError{"range " + std::string(text) + " ends before it starts"};
  });
}

Read<int32_t> ReadProjectStart(std::string_view text) {
  if (text.starts_with('$')) {
    const Read<uint16_t> address = ReadProjectAddress(text);
    if (!address) return InputError{address.error()};
    return *address;
  }
  // A start without "$" is signed decimal; "+5" is refused, since "+" is no digit.
  const bool negative = text.starts_with('-');
  const std::optional<uint64_t> magnitude =
      NumberUpTo(text.substr(negative ? 1 : 0), 10, negative ? 0x80000000u : 0x7FFFFFFFu);
  if (!magnitude) return InputError{Quoted(text) + " is not a start address"};
  const int64_t value = static_cast<int64_t>(*magnitude);
  return static_cast<int32_t>(negative ? -value : value);
}

Read<uint64_t> ReadProjectSize(std::string_view text) {
  // The limit refuses no exact value; a size fails only on empty text, a non-digit or more than 64
  // bits.
  return Checked(NumberUpTo(text, 10, UINT64_MAX),
                 [&] { return Quoted(text) + " is not a size in bytes"; });
}

Read<CallArguments> ReadProjectRule(std::string_view text) {
  return Checked(RuleValue(text), [&] {
    return Quoted(text) + " is not a rule (ADDR:byte, word, bytes:COUNT or string)";
  });
}

Read<std::string_view> ReadProjectLabel(std::string_view text) {
  return LabelChecked(text, [&] { return Quoted(text) + std::string(NotALabel); });
}

Read<std::string_view> ReadSymbolName(std::string_view text) {
  return LabelChecked(text, [&] { return Apostrophed(text) + std::string(NotALabel); });
}

Read<uint16_t> ReadSymbolValue(std::string_view text, std::string_view name) {
  const std::optional<DigitsValue> value = SymbolNumber(text);
  if (!value) return InputError{Apostrophed(text) + " is not a number"};
  // A missing exact value means more than 64 bits, which counts as above $FFFF too.
  if (!value->exact || *value->exact > 0xFFFF) {
    return InputError{"the value " + std::string(text) + " of " + std::string(name) +
                      " is above $FFFF"};
  }
  return static_cast<uint16_t>(*value->exact);
}
