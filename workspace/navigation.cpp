#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/decoder.h"
#include "engine/hex_text.h"
#include "engine/source_labels.h"
#include "platform/platform.h"
#include "workspace/value_text.h"
#include "workspace/workspace.h"

namespace {

constexpr int NoLine = -1;

// The rows run upward in address; a name's row comes before its item's, at the same address.
int LineHolding(const Desktop& desktop, uint32_t address) {
  const std::vector<ListingRow>& rows = desktop.rows;
  const auto behind = std::upper_bound(
      rows.begin(), rows.end(), address,
      [](uint32_t value, const ListingRow& row) { return value < row.address; });
  if (behind == rows.begin()) return NoLine;
  const std::size_t index = static_cast<std::size_t>(behind - rows.begin()) - 1;
  return address < EndOfLine(desktop, index) ? static_cast<int>(index) : NoLine;
}

// The selected line's address, in the hexadecimal the listing shows.
std::string SelectedAddressText(const Desktop& desktop) {
  const int selected = ListingSelected();
  if (selected < 0) return "";
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", desktop.rows[selected].address);
  return text;
}

char AsciiLower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                              : character;
}

std::size_t SpacesFrom(std::string_view text, std::size_t at) {
  return std::min(text.find_first_not_of(' ', at), text.size()) - at;
}

// Each space in text stands for one or more spaces in the line: "XOR A" finds the "XOR  A" of
// a padded mnemonic, and "XOR  A" needs two spaces or more.
bool TextMatchesAt(std::string_view line, std::size_t at, std::string_view text) {
  std::size_t next = 0;
  while (next < text.size()) {
    if (at >= line.size()) return false;
    if (text[next] == ' ') {
      const std::size_t typed = SpacesFrom(text, next);
      const std::size_t shown = SpacesFrom(line, at);
      if (shown < typed) return false;
      next += typed;
      at += shown;
    } else {
      if (AsciiLower(line[at]) != AsciiLower(text[next])) return false;
      ++at;
      ++next;
    }
  }
  return true;
}

bool HoldsIgnoringCase(std::string_view line, std::string_view text) {
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (TextMatchesAt(line, at, text)) return true;
  }
  return false;
}

// A line's names are part of what it holds, though the listing does not show them yet.
bool LineHolds(const Desktop& desktop, int index, std::string_view text) {
  if (HoldsIgnoringCase(ListingLine(index), text)) return true;
  const auto named = desktop.session.labels.find(desktop.rows[index].address);
  if (named == desktop.session.labels.end()) return false;
  return std::any_of(named->second.begin(), named->second.end(),
                     [&](const std::string& name) { return HoldsIgnoringCase(name, text); });
}

// Looks from the line after the selected one to the end, then from the top; the selected line
// itself comes last, so a text found only there selects it again.
void SelectNextLineHolding(const Desktop& desktop, std::string_view text) {
  const int count = ListingCount();
  const int first = ListingSelected() + 1;
  for (int step = 0; step < count; ++step) {
    const int index = (first + step) % count;
    if (LineHolds(desktop, index, text)) return ListingSelectCentred(index);
  }
  ShowMessage("Find", "Not found!");
}

}  // namespace

// A name the session has for an address (given with Label... or imported) stands for it; no
// name reads as a number, as a name never begins with a digit, "$" or "#".
void GoToAddress(Desktop& desktop) {
  const std::string answer =
      InputBox("Go to address", "Go to($-hex/dec):", SelectedAddressText(desktop));
  if (answer.empty()) return;
  const Read<AddressValue> address = ReadBoxAddress(answer);
  const std::optional<uint16_t> named =
      address ? std::nullopt : AddressNamed(desktop.session.labels, answer);
  if (!address && !named) return ShowMessage("Address", address.error());
  int line = NoLine;
  if (named) {
    line = LineHolding(desktop, *named);
  } else if (!address->above16Bits) {
    line = LineHolding(desktop, address->wrapped);
  }
  if (line == NoLine) return ShowMessage("Address", "Not in the listing!");
  ListingSelectCentred(line);
}

namespace {

// A step to another line that Back retraces.
void StepTo(Desktop& desktop, uint16_t from, int line) {
  desktop.backward.push_back(from);
  desktop.forward.clear();
  ListingSelectCentred(line);
}

// The addresses the line holds: from its own up to the next item's.
std::pair<uint32_t, uint32_t> AddressesOfLine(const Desktop& desktop, int index) {
  const int line = ItemLineOf(desktop, index);
  return {desktop.rows[line].address, EndOfLine(desktop, line)};
}

}  // namespace

void SelectLineOf(const Desktop& desktop, uint16_t address) {
  const int line = LineHolding(desktop, address);
  if (line != NoLine) ListingSelect(line);
}

void FollowSelectedLine(Desktop& desktop) {
  const int selected = ListingSelected();
  if (selected < 0) return;
  const uint16_t from = desktop.rows[selected].address;
  const Item item = DecodeItem(desktop.session.image, from);
  const std::optional<uint16_t> target = NamedAddress(item, LabelChoice::CodeAndData);
  if (!target) return;
  const int line = LineHolding(desktop, *target);
  if (line == NoLine) return ShowMessage("Address", "Not in the listing!");
  StepTo(desktop, from, line);
}

void ListReferences(Desktop& desktop) {
  const int selected = ListingSelected();
  const std::vector<ListedSpan> spans = ListedSpansOf(desktop.session);
  if (selected < 0 || spans.empty()) return;
  if (!desktop.references) desktop.references.emplace(desktop.session.image, spans);
  const auto [first, stop] = AddressesOfLine(desktop, selected);
  std::vector<int> lines;
  std::vector<std::string> texts;
  for (const uint16_t from : desktop.references->To(first, stop)) {
    const int line = LineHolding(desktop, from);
    if (line == NoLine) continue;
    lines.push_back(line);
    texts.emplace_back(ListingLine(line));
  }
  const std::string address = HexWord(first);
  if (lines.empty()) return ShowMessage("References", "No references to " + address + ".");
  const int chosen = ChooseFromList("References", "References to " + address + ":", texts);
  if (chosen >= 0) StepTo(desktop, desktop.rows[selected].address, lines[chosen]);
}

namespace {

// One step through the history: from the places on one side to those on the other.
void Retrace(Desktop& desktop, std::vector<uint16_t>& from, std::vector<uint16_t>& to) {
  const int selected = ListingSelected();
  if (from.empty() || selected < 0) return;
  const int line = LineHolding(desktop, from.back());
  from.pop_back();
  if (line == NoLine) return;
  to.push_back(desktop.rows[selected].address);
  ListingSelectCentred(line);
}

}  // namespace

void GoToMapAddress(Desktop& desktop, uint16_t address) {
  const std::vector<ListingRow>& rows = desktop.rows;
  if (rows.empty()) return;
  int line = LineHolding(desktop, address);
  if (line == NoLine) line = address < rows.front().address ? 0 : static_cast<int>(rows.size()) - 1;
  ListingSelectCentred(line);
}

void GoBack(Desktop& desktop) { Retrace(desktop, desktop.backward, desktop.forward); }
void GoForward(Desktop& desktop) { Retrace(desktop, desktop.forward, desktop.backward); }

void FindText(Desktop& desktop) {
  const std::string answer = InputBox("Find", "Find text:", desktop.lastFindText);
  if (answer.empty()) return;
  desktop.lastFindText = answer;
  desktop.findingBytes = false;
  SelectNextLineHolding(desktop, desktop.lastFindText);
}

namespace {

bool BytesMatchAt(const MemoryImage& image, const BytePattern& pattern, uint32_t address) {
  for (std::size_t index = 0; index < pattern.size(); ++index) {
    if (pattern[index] && image.bytes[address + index] != *pattern[index]) return false;
  }
  return true;
}

// The first match at or above from, else the first of all: a match lies inside one listed span.
std::optional<uint16_t> NextMatch(const Session& session, const BytePattern& pattern,
                                  uint32_t from) {
  std::optional<uint16_t> first;
  for (const ListedSpan& span : ListedSpansOf(session)) {
    for (uint32_t address = span.start; address + pattern.size() <= static_cast<uint32_t>(span.end);
         ++address) {
      if (!BytesMatchAt(session.image, pattern, address)) continue;
      if (address >= from) return static_cast<uint16_t>(address);
      if (!first) first = static_cast<uint16_t>(address);
    }
  }
  return first;
}

void SelectNextMatch(Desktop& desktop, uint32_t from) {
  const std::optional<uint16_t> match = NextMatch(desktop.session, desktop.lastBytePattern, from);
  const int line = match ? LineHolding(desktop, *match) : NoLine;
  if (line == NoLine) return ShowMessage("Find bytes", "Not found!");
  desktop.lastByteMatch = match;
  ListingSelectCentred(line);
}

uint32_t SelectedAddress(const Desktop& desktop) {
  const int selected = ListingSelected();
  return selected < 0 ? 0 : desktop.rows[selected].address;
}

// Behind the last match while its line is still the one selected; else the selected line's
// address.
uint32_t WhereNextMatchMayStart(const Desktop& desktop) {
  const std::optional<uint16_t> last = desktop.lastByteMatch;
  const int selected = ListingSelected();
  if (last && selected >= 0 && LineHolding(desktop, *last) == ItemLineOf(desktop, selected)) {
    return *last + 1u;
  }
  return SelectedAddress(desktop);
}

}  // namespace

void FindBytes(Desktop& desktop) {
  const std::string answer = InputBox("Find bytes", "Bytes (as CD ?? 00):", "");
  if (answer.empty()) return;
  const Read<BytePattern> pattern = ReadBoxBytePattern(answer);
  if (!pattern) return ShowMessage("Find bytes", pattern.error());
  desktop.lastBytePattern = *pattern;
  desktop.findingBytes = true;
  SelectNextMatch(desktop, SelectedAddress(desktop));
}

void FindNext(Desktop& desktop) {
  if (desktop.findingBytes) return SelectNextMatch(desktop, WhereNextMatchMayStart(desktop));
  if (desktop.lastFindText.empty()) return FindText(desktop);
  SelectNextLineHolding(desktop, desktop.lastFindText);
}
