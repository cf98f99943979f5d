#include "engine/trace_reasons.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "engine/decoder.h"
#include "engine/hex_text.h"

namespace {

bool IsUserMark(TraceRule rule) {
  return rule == TraceRule::UserByte || rule == TraceRule::UserWord;
}

bool IsText(TraceRule rule) {
  return rule == TraceRule::ArgumentString || rule == TraceRule::ZeroEndedText ||
         rule == TraceRule::PointedText || rule == TraceRule::UnreachedText;
}

// $00 or $FF that no path reaches, this many in a row, are what a ROM leaves unused: the same
// count that cuts the trace's stretches around padding.
constexpr uint32_t ShortestFill = 3;

// The reason of every byte of a range, worked out from the notes of its trace.
class Reasons {
 public:
  Reasons(const CodeTrace& trace, const TracedRange& range, const MemoryImage& image)
      : trace_(trace), range_(range), image_(image), why_(range.stop - range.start) {}

  // Adds the regions of the range to regions.
  void AddRegions(std::vector<TraceRegion>& regions);

 private:
  bool Noted(uint32_t address) const {
    return why_[address - range_.start].rule != TraceRule::Unreached;
  }
  TraceReason& Why(uint32_t address) { return why_[address - range_.start]; }
  bool IsCodeAt(uint32_t address) const { return IsCode(trace_.roles[address]); }

  template <class Which>
  void Paint(Which which, bool onCode);
  void SpreadOverInstructions();
  void ExtendLoads();
  void JudgeUnreached();
  uint32_t FillEnd(uint32_t address) const;

  const CodeTrace& trace_;
  const TracedRange& range_;
  const MemoryImage& image_;
  // Unreached while no note covers the byte: notes never give that rule.
  std::vector<TraceReason> why_;
};

// The notes that which picks, in the order the trace made them, over the code of their range or
// over the rest: a later rule wins over an earlier one, as it does in the trace.
template <class Which>
void Reasons::Paint(Which which, bool onCode) {
  for (const TraceNote& note : range_.notes) {
    if (!which(note.reason.rule)) continue;
    const uint32_t behind = std::min(note.last + 1u, range_.stop);
    for (uint32_t address = std::max<uint32_t>(note.first, range_.start); address < behind;
         ++address) {
      if (IsCodeAt(address) == onCode) Why(address) = note.reason;
    }
  }
}

// Two paths can decode bytes of one instruction; the instruction is that of its first byte.
void Reasons::SpreadOverInstructions() {
  for (uint32_t address = range_.start + 1; address < range_.stop; ++address) {
    if (trace_.roles[address] == ByteRole::InInstruction) Why(address) = Why(address - 1);
  }
}

// The bytes at an address that LD loads, when nothing else decided them, go with it up to the
// next thing, or the next such address.
void Reasons::ExtendLoads() {
  std::vector<const TraceNote*> loads;
  for (const TraceNote& note : range_.notes) {
    if (note.reason.rule == TraceRule::Loaded) loads.push_back(&note);
  }
  std::sort(loads.begin(), loads.end(),
            [](const TraceNote* left, const TraceNote* right) { return left->first < right->first; });
  const auto unreachedByte = [&](uint32_t address) {
    return address < range_.stop && !Noted(address) && trace_.roles[address] == ByteRole::Byte;
  };
  for (auto load = loads.begin(); load != loads.end(); ++load) {
    const uint32_t next = std::next(load) == loads.end() ? range_.stop : (*std::next(load))->first;
    for (uint32_t address = (*load)->first; address < next && unreachedByte(address); ++address) {
      Why(address) = (*load)->reason;
    }
  }
}

// Where fill that starts at address ends, or address when there is none.
uint32_t Reasons::FillEnd(uint32_t address) const {
  const uint8_t fill = image_.bytes[address];
  if (fill != 0x00 && fill != 0xFF) return address;
  uint32_t end = address;
  while (end < range_.stop && !Noted(end) && trace_.roles[end] == ByteRole::Byte &&
         image_.bytes[end] == fill) {
    ++end;
  }
  return end - address >= ShortestFill ? end : address;
}

void Reasons::JudgeUnreached() {
  for (uint32_t address = range_.start; address < range_.stop;) {
    if (Noted(address)) {
      ++address;
    } else if (trace_.roles[address] == ByteRole::Text) {
      Why(address++) = {TraceRule::UnreachedText};
    } else if (const uint32_t fillEnd = FillEnd(address); fillEnd > address) {
      const TraceReason fill{TraceRule::Fill, Mnemonic::None, image_.bytes[address]};
      for (; address < fillEnd; ++address) Why(address) = fill;
    } else {
      ++address;  // Unreached already
    }
  }
}

void Reasons::AddRegions(std::vector<TraceRegion>& regions) {
  Paint(DecidesCode, true);
  Paint([](TraceRule rule) { return !DecidesCode(rule) && !IsUserMark(rule) &&
                                    rule != TraceRule::Loaded; },
        false);
  Paint(IsUserMark, false);
  SpreadOverInstructions();
  ExtendLoads();
  JudgeUnreached();
  for (uint32_t address = range_.start; address < range_.stop; ++address) {
    if (address == range_.start || regions.back().reason != Why(address)) {
      regions.push_back({static_cast<uint16_t>(address), 0, Why(address)});
    }
    regions.back().last = static_cast<uint16_t>(address);
  }
}

bool NamesAJumpOrCall(TraceRule rule) {
  return rule == TraceRule::ReachedFrom || rule == TraceRule::ArgumentBytes ||
         rule == TraceRule::ArgumentWord || rule == TraceRule::ArgumentString ||
         rule == TraceRule::ReadArguments;
}

// The mnemonic of the jump or call that a region names, decoded from the bytes alone as the
// trace decoded it: the trace need not keep it.
void NameJumpsAndCalls(std::vector<TraceRegion>& regions, const MemoryImage& image) {
  const auto bytes = std::make_unique<MemoryImage>();
  bytes->bytes = image.bytes;
  for (TraceRegion& region : regions) {
    if (!NamesAJumpOrCall(region.reason.rule)) continue;
    region.reason.via = DecodeItem(*bytes, region.reason.at).operation()->mnemonic;
  }
}

std::string Via(const TraceReason& reason) {
  return std::string(MnemonicText(reason.via)) + " at " + HexWord(reason.at);
}

}  // namespace

std::vector<TraceRegion> TraceRegions(const CodeTrace& trace, const MemoryImage& image) {
  std::vector<TraceRegion> regions;
  for (const TracedRange& range : trace.ranges) Reasons(trace, range, image).AddRegions(regions);
  NameJumpsAndCalls(regions, image);
  return regions;
}

const TraceRegion* RegionAt(std::span<const TraceRegion> regions, uint16_t address) {
  const auto behind = std::upper_bound(
      regions.begin(), regions.end(), address,
      [](uint16_t wanted, const TraceRegion& region) { return wanted < region.first; });
  if (behind == regions.begin() || std::prev(behind)->last < address) return nullptr;
  return &*std::prev(behind);
}

std::string ReasonText(const TraceReason& reason) {
  const std::string at = HexWord(reason.at);
  const std::string count = std::to_string(reason.count);
  const std::string_view kind =
      DecidesCode(reason.rule) ? "code, " : IsText(reason.rule) ? "text, " : "data, ";
  const auto said = [&](std::string_view why) { return std::string(kind) + std::string(why); };
  switch (reason.rule) {
    case TraceRule::RangeStart: return said("the start of the range");
    case TraceRule::Entry: return said("the entry point " + at);
    case TraceRule::UserCode: return said("the user's code mark");
    case TraceRule::MachineEntry: return said("where the Z80 enters at " + at);
    case TraceRule::ReachedFrom:
      return said("reached from " + at + " (" + std::string(MnemonicText(reason.via)) + ")");
    case TraceRule::JumpTable: return said("an entry table of " + count + " JP to code");
    case TraceRule::AddressTableTarget: return said("an address in the table at " + at);
    case TraceRule::PointedRoutine: return said("a routine the pointers at " + at + " lead to");
    case TraceRule::LoadedRoutine: return said("a routine whose address is loaded at " + at);
    case TraceRule::ReadsAsCode: return said("unreached bytes that read as code");
    case TraceRule::UserByte: return said("the user's byte mark");
    case TraceRule::UserWord: return said("the user's word mark");
    case TraceRule::ArgumentBytes: return said("the arguments of the " + Via(reason));
    case TraceRule::ArgumentWord: return said("the word argument of the " + Via(reason));
    case TraceRule::ArgumentString: return said("the string argument of the " + Via(reason));
    case TraceRule::ReadArguments:
      return said("the arguments of the " + Via(reason) + ": the routine at " +
                  HexWord(reason.count) + " reads them");
    case TraceRule::AddressTable:
      return said("a table of " + count + " addresses of code, loaded at " + at);
    case TraceRule::ZeroEndedText: return said(count + " characters and a zero");
    case TraceRule::PointedText: return said(count + " characters that the pointers at " + at + " lead to");
    case TraceRule::Loaded: return said("reached by no path, its address loaded at " + at);
    case TraceRule::UnreachedText: return said("letters that no path reaches");
    case TraceRule::Fill: return said("fill of " + std::string(HexByte(reason.at)));
    case TraceRule::Unreached: return said("reached by no path, and not read as code");
  }
  return {};
}

std::string RegionText(const TraceRegion& region) {
  return HexWord(region.first) + "-" + HexWord(region.last) + ": " + ReasonText(region.reason);
}

std::vector<std::string> TraceReportLines(const CodeTrace& trace, const MemoryImage& image) {
  std::vector<std::string> lines;
  for (const LostFlow& lost : trace.lostFlows) {
    lines.push_back(HexWord(lost.address).substr(1) + ": " + LostFlowText(lost));
  }
  for (const TraceRegion& region : TraceRegions(trace, image)) lines.push_back(RegionText(region));
  return lines;
}
