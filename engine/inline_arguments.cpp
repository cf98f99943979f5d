#include "engine/inline_arguments.h"

#include <algorithm>
#include <vector>

#include "engine/decoder.h"

namespace {

// Instructions a walk of the routine looks at, over all its paths: routines that take inline
// arguments are short, and a walk that runs longer is in code that does something else.
constexpr int MostSteps = 256;
// A routine that takes its return address does so at once, behind a few pushes or a jump.
constexpr std::size_t MostStepsBeforeTaking = 12;

// A register pair that can hold the return address. EXX swaps BC, DE and HL with their
// alternates, so a pair is named with the set it belongs to.
struct Pair {
  Register name = Register::None;
  bool alternate = false;
  bool operator==(const Pair&) const = default;
};

// What the last test of A, read through the return address, was: the condition of the next
// conditional jump or return tells which end of the arguments it looks for.
enum class Test : uint8_t { None, Itself, Compare, TopBitOut, Bit7, Mask80 };

// One path through the routine. The stack is counted in words from the return address: 0 is
// the return address itself, -1 below it.
struct Walk {
  uint16_t address = 0;
  int top = 0;             // the word at the top of the stack
  int returnSlot = 0;      // where the return address is on the stack, when it is there
  bool onStack = true;     // the return address is on the stack, else in holder
  Pair holder{};           // the pair that holds it; None once it is overwritten
  bool alternate = false;  // whether EXX has swapped the alternate set in
  bool taken = false;      // the return address has left the stack once
  int stepped = 0;         // INC of the holder minus DEC
  int reads = 0;           // reads of memory through the holder
  std::size_t lastRead = 0;  // the place in path of the last of them, plus one
  bool aFromArgument = false;
  Test test = Test::None;
  uint8_t compared = 0;
  std::optional<InlineArguments> ending;  // what a loop's end test looks for
  std::vector<uint16_t> path;              // the addresses walked, to see a loop
};

struct Findings {
  std::vector<Walk> returned;  // paths that come back behind the arguments
  std::vector<Walk> left;      // paths that leave the routine some other way
  bool readInLoop = false;     // a path reads through the return address again and again
  bool unknown = false;        // a path could not be followed
};

bool IsPairName(Register name) {
  return name == Register::BC || name == Register::DE || name == Register::HL ||
         name == Register::IX || name == Register::IY;
}

Pair PairIn(const Walk& walk, Register name) {
  const bool swapped = name == Register::BC || name == Register::DE || name == Register::HL;
  return {name, swapped && walk.alternate};
}

Register PairHolding(Register half) {
  switch (half) {
    case Register::B:
    case Register::C: return Register::BC;
    case Register::D:
    case Register::E: return Register::DE;
    case Register::H:
    case Register::L: return Register::HL;
    default: return Register::None;
  }
}

bool HoldsReturn(const Walk& walk, Register name) {
  return !walk.onStack && walk.holder.name != Register::None && walk.holder == PairIn(walk, name);
}

bool ReadsThroughHolder(const Walk& walk, const Operation& operation) {
  return std::any_of(operation.operands.begin(), operation.operands.end(),
                     [&](const OperandInfo& operand) {
                       return (operand.kind == OperandKind::Indirect ||
                               operand.kind == OperandKind::Indexed) &&
                              HoldsReturn(walk, static_cast<Register>(operand.value));
                     });
}

// The end a conditional jump or return looks for, from the test before it.
std::optional<InlineArguments> EndingOf(const Walk& walk, Condition condition) {
  const bool zero = condition == Condition::Z || condition == Condition::NZ;
  const bool sign = condition == Condition::M || condition == Condition::P;
  const bool carry = condition == Condition::C || condition == Condition::NC;
  const auto ending = [](ArgumentEnd end, uint8_t byte = 0) {
    return InlineArguments{end, 0, byte, true};
  };
  switch (walk.test) {
    case Test::Itself:
      if (zero) return ending(ArgumentEnd::Zero);
      if (sign) return ending(ArgumentEnd::TopBit);
      break;
    case Test::Compare:
      if (zero) return walk.compared == 0 ? ending(ArgumentEnd::Zero)
                                          : ending(ArgumentEnd::Byte, walk.compared);
      if (carry && walk.compared == 0x80) return ending(ArgumentEnd::TopBit);
      break;
    case Test::TopBitOut:
      if (carry) return ending(ArgumentEnd::TopBit);
      break;
    case Test::Bit7:
    case Test::Mask80:
      if (zero) return ending(ArgumentEnd::TopBit);
      break;
    case Test::None: break;
  }
  return std::nullopt;
}

bool IsRegisterA(const OperandInfo& operand) {
  return operand.kind == OperandKind::Register && static_cast<Register>(operand.value) == Register::A;
}

// How a test of A sets the flags that tell where the arguments end.
void NoteTest(Walk& walk, const Item& item) {
  const Operation& operation = *item.operation();
  const auto& [first, second, unused] = operation.operands;
  const auto set = [&](Test test, uint8_t compared = 0) {
    walk.test = walk.aFromArgument ? test : Test::None;
    walk.compared = compared;
  };
  switch (operation.mnemonic) {
    case Mnemonic::OR:
    case Mnemonic::AND:
      if (IsRegisterA(first)) return set(Test::Itself);
      if (operation.mnemonic == Mnemonic::AND && first.kind == OperandKind::Immediate8 &&
          (item.operand & 0x80)) {
        return set(Test::Mask80);
      }
      return set(Test::None);
    case Mnemonic::CP:
      if (first.kind == OperandKind::Immediate8) return set(Test::Compare, item.operand & 0xFF);
      return set(Test::None);
    case Mnemonic::RLA:
    case Mnemonic::RLCA: return set(Test::TopBitOut);
    case Mnemonic::ADD: return set(IsRegisterA(first) && IsRegisterA(second) ? Test::TopBitOut
                                                                             : Test::None);
    case Mnemonic::BIT:
      return set(first.value == 7 && IsRegisterA(second) ? Test::Bit7 : Test::None);
    default: break;
  }
}

// What an instruction does to the return address and the stack; false when the walk cannot
// follow it (the stack pointer itself changes).
bool Step(Walk& walk, const Item& item) {
  const Operation& operation = *item.operation();
  const auto& [to, from, unused] = operation.operands;
  const auto toName = static_cast<Register>(to.value);
  const auto fromName = static_cast<Register>(from.value);
  if (ReadsThroughHolder(walk, operation)) {
    ++walk.reads;
    walk.lastRead = walk.path.size();
    if (operation.mnemonic == Mnemonic::LD && IsRegisterA(to)) walk.aFromArgument = true;
  } else if (operation.mnemonic == Mnemonic::LD && IsRegisterA(to)) {
    walk.aFromArgument = false;
  }
  NoteTest(walk, item);
  switch (operation.mnemonic) {
    case Mnemonic::PUSH:
      ++walk.top;
      if (HoldsReturn(walk, toName)) {
        walk.onStack = true;
        walk.returnSlot = walk.top;
      }
      return true;
    case Mnemonic::POP:
      if (walk.onStack && walk.top == walk.returnSlot) {
        walk.onStack = false;
        walk.taken = true;
        walk.holder = PairIn(walk, toName);
      } else if (HoldsReturn(walk, toName)) {
        walk.holder = {};
      }
      --walk.top;
      return true;
    case Mnemonic::EX:
      if (to.kind == OperandKind::Indirect && toName == Register::SP) {
        if (walk.onStack && walk.top == walk.returnSlot) {
          walk.onStack = false;
          walk.taken = true;
          walk.holder = PairIn(walk, fromName);
        } else if (HoldsReturn(walk, fromName)) {
          walk.onStack = true;
          walk.returnSlot = walk.top;
        }
      } else if (toName == Register::DE && !walk.onStack) {
        if (HoldsReturn(walk, Register::DE)) {
          walk.holder = PairIn(walk, Register::HL);
        } else if (HoldsReturn(walk, Register::HL)) {
          walk.holder = PairIn(walk, Register::DE);
        }
      }
      return true;
    case Mnemonic::EXX: walk.alternate = !walk.alternate; return true;
    case Mnemonic::INC:
    case Mnemonic::DEC:
      if (to.kind == OperandKind::Register && HoldsReturn(walk, toName)) {
        walk.stepped += operation.mnemonic == Mnemonic::INC ? 1 : -1;
        return true;
      }
      break;
    default: break;
  }
  if (to.kind == OperandKind::Register && toName == Register::SP) return false;
  // ADD HL,DE and the like step the address on by an amount the walk does not know.
  const bool computes = operation.mnemonic == Mnemonic::ADD || operation.mnemonic == Mnemonic::ADC ||
                        operation.mnemonic == Mnemonic::SBC;
  if (computes && to.kind == OperandKind::Register && IsPairName(toName) && HoldsReturn(walk, toName)) {
    return false;
  }
  // Anything else written to the holder, or to a half of it, loses the return address.
  const bool writes = to.kind == OperandKind::Register && operation.mnemonic != Mnemonic::CP &&
                      operation.mnemonic != Mnemonic::BIT && operation.mnemonic != Mnemonic::OUT &&
                      operation.flow == FlowKind::Continues;
  if (writes) {
    const Register pair = IsPairName(toName) ? toName : PairHolding(toName);
    if (pair != Register::None && HoldsReturn(walk, pair)) walk.holder = {};
  }
  return true;
}

// Where a path ends: behind the arguments (RET with the return address on top, JP (HL) with
// it in HL), elsewhere, or not yet.
enum class Exit { None, Behind, Elsewhere };

Exit ExitOf(const Walk& walk, const Item& item) {
  const Operation& operation = *item.operation();
  if (operation.flow == FlowKind::Return) {
    return walk.onStack && walk.top == walk.returnSlot ? Exit::Behind : Exit::Elsewhere;
  }
  if (operation.flow == FlowKind::Jump && operation.indirect) {
    return HoldsReturn(walk, static_cast<Register>(operation.operands[0].value)) ? Exit::Behind
                                                                                 : Exit::Elsewhere;
  }
  return Exit::None;
}

bool Lost(const Walk& walk) {
  return walk.taken && !walk.onStack && walk.holder.name == Register::None;
}

bool GaveBackStepped(const Walk& walk) {
  return walk.taken && walk.onStack && walk.stepped > 0 && walk.reads == 0;
}

void Explore(const MemoryImage& code, Walk start, Findings& findings) {
  std::vector<Walk> walks{std::move(start)};
  int steps = 0;
  while (!walks.empty() && !findings.unknown) {
    Walk walk = std::move(walks.back());
    walks.pop_back();
    while (true) {
      const bool tooLate = !walk.taken && walk.path.size() >= MostStepsBeforeTaking;
      if (++steps > MostSteps || tooLate || walk.top < -1) {
        findings.unknown = true;
        return;
      }
      // A path that comes round again has walked its loop once: enough to see what it reads.
      if (const auto loop = std::find(walk.path.begin(), walk.path.end(), walk.address);
          loop != walk.path.end()) {
        const auto loopStart = static_cast<std::size_t>(loop - walk.path.begin());
        findings.readInLoop = findings.readInLoop || walk.lastRead > loopStart;
        break;
      }
      walk.path.push_back(walk.address);
      const Item item = DecodeItem(code, walk.address);
      const bool held = !walk.onStack;
      if (item.kind != ItemKind::Instruction || !Step(walk, item)) {
        // With its return address overwritten, a path never comes back behind the call.
        if (!Lost(walk)) {
          findings.unknown = true;
          return;
        }
        findings.left.push_back(walk);
        break;
      }
      // A routine that steps its return address on and puts it back without reading has said
      // where the program goes on, whatever it does next.
      if (held && GaveBackStepped(walk)) {
        findings.returned.push_back(walk);
        break;
      }
      const Operation& operation = *item.operation();
      if (operation.conditional && walk.taken && !walk.ending) {
        if (operation.operands[0].kind == OperandKind::Condition) {
          walk.ending = EndingOf(walk, static_cast<Condition>(operation.operands[0].value));
        }
      }
      const Exit exit = ExitOf(walk, item);
      if (exit != Exit::None) {
        if (!walk.taken) {
          if (!operation.conditional) break;  // it returns without taking the address: no arguments
        } else {
          if (exit == Exit::Elsewhere && !Lost(walk)) {
            findings.unknown = true;  // it goes somewhere with the address still in hand
            return;
          }
          (exit == Exit::Behind ? findings.returned : findings.left).push_back(walk);
          if (!operation.conditional) break;
        }
      }
      const uint16_t behind = static_cast<uint16_t>(item.address + item.length);
      if (operation.flow == FlowKind::Jump && !operation.indirect) {
        const uint16_t target = *item.Target();
        // Before the routine takes its return address, only its straight way is walked.
        if (!operation.conditional) {
          walk.address = target;
          continue;
        }
        if (walk.taken) {
          Walk branch = walk;
          branch.address = target;
          walks.push_back(std::move(branch));
        }
      }
      if (operation.flow == FlowKind::Halt) break;
      walk.address = behind;
    }
  }
}

std::optional<InlineArguments> ShapeOf(const Findings& findings) {
  if (findings.unknown) return std::nullopt;
  std::optional<InlineArguments> shape;
  const auto agree = [&](const InlineArguments& next) {
    if (shape && *shape != next) return false;
    shape = next;
    return true;
  };
  for (const Walk& walk : findings.returned) {
    if (findings.readInLoop) {
      if (!walk.ending || !agree(*walk.ending)) return std::nullopt;
    } else if (walk.stepped < 0 || !agree({ArgumentEnd::Count, static_cast<uint16_t>(walk.stepped)})) {
      return std::nullopt;
    }
  }
  if (shape) return shape;
  // It never comes back: what it reads before it leaves are its arguments.
  for (const Walk& walk : findings.left) {
    if (walk.reads == 0) continue;
    InlineArguments leaving = findings.readInLoop && walk.ending
                                  ? *walk.ending
                                  : InlineArguments{ArgumentEnd::Count,
                                                    static_cast<uint16_t>(std::max(walk.reads, walk.stepped))};
    leaving.returns = false;
    if (!agree(leaving)) return std::nullopt;
  }
  return shape;
}

}  // namespace

std::optional<InlineArguments> InferInlineArguments(const MemoryImage& code, uint16_t routine) {
  Findings findings;
  Walk start;
  start.address = routine;
  Explore(code, std::move(start), findings);
  return ShapeOf(findings);
}
