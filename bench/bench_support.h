#pragma once

// What the benchmarks share around their measurements: where their files go, and work done in a
// child process, so that it counts in no benchmark's peak memory.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace ws::bench {

// "<temporary folder>/<stem>-<process id><extension>": a path no other run of a benchmark uses.
inline std::string TempPath(std::string_view stem, std::string_view extension = "") {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = tmp ? tmp : "/tmp";
  path += "/";
  path += stem;
  path += "-" + std::to_string(getpid());
  path += extension;
  return path;
}

// Runs body in a child process; whether it returned true there.
inline bool InChild(const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ws::bench
