// Runs a piece of the program in a child process of its own, for faults
// that end the process (an uncaught exception, a kill) or need several
// processes at once: how the child ended and what it wrote to stderr, in
// order. The parent must not hold the registry store open when it forks
// (platform::ResetRegistry()): an SQLite connection may not cross a fork.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

struct ChildEnd {
  bool exited = false;  // by exit(), with `code`
  int code = -1;
  bool signalled = false;  // by a signal, `signal`
  int signal = 0;
  std::string err;  // all the child wrote to stderr

  bool Clean() const { return exited && code == 0; }
  std::string Describe() const {
    if (exited) return "exit code " + std::to_string(code);
    if (signalled) return std::string("signal ") + strsignal(signal);
    return "not reaped";
  }
};

// Nothing in the child may catch what `body` throws, as nothing in the
// program does: GoogleTest's own handler would turn it into a test failure
// and go on with the next test inside the child.
inline void RunUnguarded(const std::function<void()>& body) noexcept { body(); }

// A child running `body`, then exiting with 0; its stdout goes nowhere.
class FaultChild {
 public:
  explicit FaultChild(const std::function<void()>& body) {
    errFile_ = (std::filesystem::temp_directory_path() / "vitrascope-child.XXXXXX").string();
    const int errFd = mkstemp(errFile_.data());
    if (errFd < 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(errFd, STDERR_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      RunUnguarded(body);
      std::fflush(nullptr);
      _exit(0);
    }
    close(errFd);
  }
  ~FaultChild() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (!errFile_.empty()) std::remove(errFile_.c_str());
  }
  FaultChild(const FaultChild&) = delete;
  FaultChild& operator=(const FaultChild&) = delete;

  bool Started() const { return pid_ > 0; }
  void Kill(int signal) {
    if (pid_ > 0 && !reaped_) kill(pid_, signal);
  }
  // Waits for the end and collects it.
  ChildEnd Wait() {
    ChildEnd end;
    int status = 0;
    if (pid_ > 0 && !reaped_ && waitpid(pid_, &status, 0) == pid_) {
      reaped_ = true;
      end.exited = WIFEXITED(status);
      end.code = end.exited ? WEXITSTATUS(status) : -1;
      end.signalled = WIFSIGNALED(status);
      end.signal = end.signalled ? WTERMSIG(status) : 0;
    }
    std::ifstream in(errFile_, std::ios::binary);
    end.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return end;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string errFile_;
};

inline ChildEnd RunInChild(const std::function<void()>& body) {
  FaultChild child(body);
  return child.Wait();
}
