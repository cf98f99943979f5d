// The real assemblers that exported sources are written for, run on files in a scratch folder:
// pasmo and z80asm (Debian packages; scripts/setup installs them).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct Assembly {
  bool succeeded = false;
  std::vector<uint8_t> bytes;  // the binary, from the ORG address on
  std::string messages;        // what the assembler said
};

// The command line of each assembler for a source and the binary it writes.
inline std::string AssemblerCommand(const std::string& assembler, const std::string& source,
                                    const std::string& binary) {
  if (assembler == "pasmo") return "pasmo '" + source + "' '" + binary + "'";
  return "z80asm -i '" + source + "' -o '" + binary + "'";
}

// Assembles source (a file) with "pasmo" or "z80asm" into the folder. An assembler that does not
// finish within two minutes is stopped, and its run fails.
inline Assembly Assemble(const std::string& assembler, const std::filesystem::path& source,
                         const std::filesystem::path& folder) {
  const std::filesystem::path binary = folder / (source.stem().string() + "." + assembler + ".bin");
  const std::filesystem::path messages = folder / (source.stem().string() + "." + assembler + ".log");
  std::filesystem::remove(binary);
  const std::string command = "timeout 120 " +
                              AssemblerCommand(assembler, source.string(), binary.string()) +
                              " >'" + messages.string() + "' 2>&1";
  Assembly assembly;
  assembly.succeeded = std::system(command.c_str()) == 0;
  std::ifstream log(messages);
  assembly.messages.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
  std::ifstream output(binary, std::ios::binary);
  assembly.bytes.assign(std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>());
  return assembly;
}

inline const std::vector<std::string>& AssemblerNames() {
  static const std::vector<std::string> names = {"pasmo", "z80asm"};
  return names;
}
