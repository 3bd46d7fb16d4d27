// Programs started by the end-to-end tests: the saver itself and the X
// tools that drive and inspect the display.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Milliseconds = std::chrono::milliseconds;

// A running program. Its output goes to files, read at any time; the
// destructor kills it (by its pid) if it still runs, and reaps it.
class Subprocess {
 public:
  // argv[0] is looked up in PATH unless it holds a slash; `environment` adds
  // or replaces NAME=value entries, and "NAME" alone removes NAME.
  Subprocess(std::vector<std::string> argv, std::vector<std::string> environment = {});
  ~Subprocess();
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running();
  // The exit code (128 + signal when killed by one), or nothing when the
  // program still runs after `timeout`.
  std::optional<int> WaitForExit(Milliseconds timeout);
  void Kill();

  std::string Stdout() const;
  std::string Stderr() const;
  const std::string& CommandLine() const { return commandLine_; }

 private:
  bool Reap(bool wait);

  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  std::string outFile_;
  std::string errFile_;
  std::string commandLine_;
};

struct ToolResult {
  int exitCode = -1;  // -1: did not finish in time (and was killed)
  std::string out;
  std::string err;
};

// Runs a program to its end (killing it after `timeout`).
ToolResult RunTool(std::vector<std::string> argv, Milliseconds timeout = Milliseconds(20000));

// Polls `condition` every `interval` until it holds or `timeout` passes.
bool WaitUntil(const std::function<bool()>& condition, Milliseconds timeout,
               Milliseconds interval = Milliseconds(20));

}  // namespace e2e
