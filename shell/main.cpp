/*
 * Runs the program and explains on stderr the exit status for a missing display.
 */
#include <cstdio>

#include "shell/shell.h"

int main(int argc, char** argv) {
  const int status = RunProgram(argc, argv);
  if (status == ExitNoWindow) {
    std::fputs("quorvane: cannot open a window (no display); quorvane-cli does the same work "
               "without one\n",
               stderr);
  }
  return status;
}
