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

bool HoldsIgnoringCase(std::string_view line, std::string_view text) {
  const auto same = [](char left, char right) { return AsciiLower(left) == AsciiLower(right); };
  return std::search(line.begin(), line.end(), text.begin(), text.end(), same) != line.end();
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
  SelectNextLineHolding(desktop, desktop.lastFindText);
}

void FindNext(Desktop& desktop) {
  if (desktop.lastFindText.empty()) return FindText(desktop);
  SelectNextLineHolding(desktop, desktop.lastFindText);
}
