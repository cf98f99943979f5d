// Runs commands in turn (A B C A B C ...) and prints, for each, the median over the runs of
// what the system counted for the whole process: CPU time (user + system, microseconds) and
// minor page faults. Standard output goes to /dev/null. (The peak memory the system counts for
// a spawned process starts from this program's own, so it is left to GNU time.)
//
//   run_in_turn RUNS 'COMMAND A' 'COMMAND B' ...   (each command split at blanks)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Figures {
  long cpuMicroseconds;
  long minorFaults;
};

std::vector<std::string> Words(const std::string& command) {
  std::istringstream stream(command);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

bool RunOnce(const std::string& command, Figures& figures) {
  std::vector<std::string> words = Words(command);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  figures = {usage.ru_utime.tv_sec * 1000000 + usage.ru_utime.tv_usec +
                 usage.ru_stime.tv_sec * 1000000 + usage.ru_stime.tv_usec,
             usage.ru_minflt};
  return true;
}

long Median(std::vector<long> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS 'COMMAND' ...\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::vector<std::string> commands(argv + 2, argv + argc);
  std::vector<std::vector<Figures>> figures(commands.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t index = 0; index < commands.size(); ++index) {
      Figures one{};
      if (!RunOnce(commands[index], one)) {
        std::fprintf(stderr, "cannot run: %s\n", commands[index].c_str());
        return 1;
      }
      figures[index].push_back(one);
    }
  }
  for (const std::vector<Figures>& runsOfOne : figures) {
    std::vector<long> cpu, faults;
    for (const Figures& one : runsOfOne) {
      cpu.push_back(one.cpuMicroseconds);
      faults.push_back(one.minorFaults);
    }
    std::printf("%ld %ld\n", Median(cpu), Median(faults));
  }
  return 0;
}
