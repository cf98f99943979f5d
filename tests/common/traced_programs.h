// The test programs of our own that the trace is measured on, with what a user would tell it
// of each: where the program is entered from outside and what follows which routine.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/code_trace.h"
#include "tests/common/assembled_program.h"

struct TracedProgram {
  std::filesystem::path source;
  std::vector<std::string> entries;  // labels where the program is entered from outside
  // What follows a routine, the routine named by a label or, label empty, given as the rule's
  // address.
  std::vector<std::pair<std::string, CallArguments>> arguments;
};

// The programs in tests/programs (programsFolder).
inline std::vector<TracedProgram> TracedPrograms(const std::filesystem::path& programsFolder) {
  return {
      {programsFolder / "rom.asm",
       {},
       {{"", {0x08, ArgumentKind::Bytes}}, {"", {0x18, ArgumentKind::String}}}},
      {programsFolder / "game.asm", {"clear_buffer"}, {}},
      {programsFolder / "cpm.asm", {}, {{"print_inline", {0, ArgumentKind::String}}}},
  };
}

// The trace of the whole program as assembled, with its entries and rules.
inline TraceRequest RequestFor(const TracedProgram& test, const AssembledProgram& program) {
  TraceRequest request{program.origin, static_cast<int32_t>(program.End()), {}, {}};
  for (const std::string& label : test.entries) request.entries.push_back(program.Label(label));
  for (auto [routine, rule] : test.arguments) {
    if (!routine.empty()) rule.target = program.Label(routine);
    request.arguments.push_back(rule);
  }
  return request;
}
