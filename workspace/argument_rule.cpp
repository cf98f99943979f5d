/*
 * Reads and writes call argument rules. The text is split at its first colon, and the routine must
 * be an address with digits that fits 16 bits. The rest must be bytes:COUNT or one of the names in
 * a shared table. Writing goes back through the same table, so a written rule reads back as the
 * same rule.
 */
#include "workspace/argument_rule.h"

#include <array>
#include <cstdint>

#include "engine/hex_text.h"
#include "workspace/address_text.h"

namespace {

struct ArgumentsName {
  std::string_view name;
  ArgumentKind kind;
};

// "byte" stands for a Bytes rule, so the table needs no separate kind for one byte.
constexpr std::array<ArgumentsName, 3> ArgumentsNames = {{
    {"byte", ArgumentKind::Bytes},
    {"word", ArgumentKind::Word},
    {"string", ArgumentKind::String},
}};

// A lone "$" or "#" reads as 0 where a start address is typed; a routine needs a digit.
std::optional<uint16_t> ReadRoutine(std::string_view text) {
  const std::optional<AddressValue> value = ParseAddressText(text);
  // ParseAddressText accepts an empty text or a lone prefix as 0, so these are ruled out here.
  const bool digits = !text.empty() && text != "$" && text != "#";
  if (!value || value->above16Bits || !digits) return std::nullopt;
  return static_cast<uint16_t>(value->wrapped);
}

std::optional<unsigned> ReadCount(std::string_view text) {
  unsigned count = 0;
  for (char digit : text) {
    // The count is checked before each digit is added, so it stops past 256 and never overflows:
    // "2570" fails at its last digit.
    if (digit < '0' || digit > '9' || count > MostArgumentBytes) return std::nullopt;
    count = count * 10 + static_cast<unsigned>(digit - '0');
  }
  // An empty count, "0", and anything from 257 up are refused.
  if (text.empty() || count == 0 || count > MostArgumentBytes) return std::nullopt;
  return count;
}

}  // namespace

std::optional<CallArguments> ParseArgumentRule(std::string_view text) {
  // The first colon is used, so in "8:bytes:3" the routine is "8" and the rest is "bytes:3".
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<uint16_t> routine = ReadRoutine(text.substr(0, colon));
  const std::string_view arguments = text.substr(colon + 1);
  if (!routine) return std::nullopt;
  if (arguments.starts_with("bytes:")) {
    const std::optional<unsigned> count = ReadCount(arguments.substr(6));
    if (!count) return std::nullopt;
    return CallArguments{*routine, ArgumentKind::Bytes, static_cast<uint16_t>(*count)};
  }
  for (const ArgumentsName& entry : ArgumentsNames) {
    if (entry.name == arguments) return CallArguments{*routine, entry.kind};
  }
  return std::nullopt;
}

std::string ArgumentRuleText(const CallArguments& rule) {
  const std::string routine = HexWord(rule.target) + ":";
  // A count of 1 falls through to the table and is written as "byte", which reads back as the same
  // rule.
  if (rule.kind == ArgumentKind::Bytes && rule.count != 1) {
    return routine + "bytes:" + std::to_string(rule.count);
  }
  for (const ArgumentsName& entry : ArgumentsNames) {
    if (entry.kind == rule.kind) return routine + std::string(entry.name);
  }
  return routine;
}
