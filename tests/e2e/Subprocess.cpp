/*
 * Starts a program with its output sent to two temporary files and follows it by pid until it is
 * reaped. Running, WaitForExit and Kill all go through Reap, which stores the exit code once; from
 * then on Kill sends no signal, so a pid the system has given to another process is not hit.
 * RunTool puts the whole life of one program into a single call, and WaitUntil is the polling loop
 * under WaitForExit.
 */
#include "Subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

// mkstemp creates the file and fills in the X's, so children alive at the same time get files of
// their own. Only the name is kept; the child opens the file again by it.
std::string TemporaryFile(const char* role) {
  std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                        "/vitrascope-e2e-" + role + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  close(fd);
  return pattern;
}

std::string ReadWhole(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The current environment with `changes` applied.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) merged.emplace_back(*entry);
  for (const std::string& change : changes) {
    // Without a '=', find gives npos and substr takes the whole text as the name: "DISPLAY"
    // removes that entry, and nothing is appended below.
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(merged, [&name](const std::string& e) {
      // The '=' is part of the comparison, so a change to DISPLAY leaves an entry such as
      // DISPLAY_NUMBER alone.
      return e.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (change.find('=') != std::string::npos) merged.push_back(change);
  }
  return merged;
}

// The pointers lead into the strings themselves, so `strings` must stay alive and unchanged until
// the spawn is done. The null at the end marks where argv and the environment stop.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

Subprocess::Subprocess(std::vector<std::string> argv, std::vector<std::string> environment)
    : outFile_(TemporaryFile("out")), errFile_(TemporaryFile("err")) {
  for (const std::string& arg : argv) commandLine_ += (commandLine_.empty() ? "" : " ") + arg;
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // O_CREAT is not needed, as TemporaryFile has already made both files. Unlike a pipe, a file
  // cannot fill up and block a child that nobody is reading from.
  posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(), O_WRONLY | O_TRUNC, 0);
  // posix_spawnp returns the error number itself, which is why strerror gets `failed` and not
  // errno.
  const int failed = posix_spawnp(&pid_, argvPointers[0], &actions, nullptr, argvPointers.data(),
                                  envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + commandLine_ + ": " + std::strerror(failed));
  }
}

Subprocess::~Subprocess() {
  Kill();
  std::remove(outFile_.c_str());
  std::remove(errFile_.c_str());
}

// waitpid hands out a child's status only once, so the first result is kept and answers later
// calls. An end by SIGKILL (9) is stored as 128 + 9 = 137.
bool Subprocess::Reap(bool wait) {
  if (exitCode_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, wait ? 0 : WNOHANG);
  // With WNOHANG, waitpid gives 0 while the child still runs.
  if (done != pid_) return false;
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

bool Subprocess::Running() { return !Reap(false); }

std::optional<int> Subprocess::WaitForExit(Milliseconds timeout) {
  // The result of the wait can be dropped: exitCode_ is still empty after a timeout.
  WaitUntil([this] { return Reap(false); }, timeout, Milliseconds(5));
  return exitCode_;
}

void Subprocess::Kill() {
  if (!Running()) return;
  // SIGKILL cannot be caught or ignored, so the blocking Reap after it has an end to wait for and
  // leaves no zombie.
  kill(pid_, SIGKILL);
  Reap(true);
}

std::string Subprocess::Stdout() const { return ReadWhole(outFile_); }
std::string Subprocess::Stderr() const { return ReadWhole(errFile_); }

ToolResult RunTool(std::vector<std::string> argv, Milliseconds timeout) {
  Subprocess tool(std::move(argv));
  ToolResult result;
  if (std::optional<int> code = tool.WaitForExit(timeout)) result.exitCode = *code;
  // Comes before the output is read, so that a program past its timeout writes no more; exitCode
  // then keeps its -1.
  tool.Kill();
  result.out = tool.Stdout();
  result.err = tool.Stderr();
  return result;
}

bool WaitUntil(const std::function<bool()>& condition, Milliseconds timeout,
               Milliseconds interval) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested ahead of the deadline, so the condition runs at least once even with a timeout of 0,
    // and once more after the last sleep.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

}  // namespace e2e
