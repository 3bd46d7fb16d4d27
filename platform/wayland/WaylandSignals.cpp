// BACKEND      wayland: the signals that end a run.
// SUPPORTS     SIGTERM and SIGINT, one pipe to wake a wait.
// LIMITATIONS  one instance at a time (the handler is process-wide); the
//              handlers before it come back when it goes.
// DEPENDS      POSIX signals.
#include "platform/wayland/WaylandSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace platform::wayland {
namespace {

std::atomic<bool> g_raised{false};
int g_wakeFd = -1;
struct sigaction g_previousTerm {};
struct sigaction g_previousInt {};

void OnSignal(int /*signal*/) {
  g_raised = true;
  if (g_wakeFd >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(g_wakeFd, &byte, 1);
  }
}

}  // namespace

EndingSignals::EndingSignals() {
  g_raised = false;
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = -1;
    pipe_[1] = -1;
  }
  g_wakeFd = pipe_[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in poll() returns at once.
  sigaction(SIGTERM, &action, &g_previousTerm);
  sigaction(SIGINT, &action, &g_previousInt);
}

EndingSignals::~EndingSignals() {
  sigaction(SIGTERM, &g_previousTerm, nullptr);
  sigaction(SIGINT, &g_previousInt, nullptr);
  g_wakeFd = -1;
  for (int fd : pipe_) {
    if (fd >= 0) close(fd);
  }
}

bool EndingSignals::Raised() const { return g_raised; }

}  // namespace platform::wayland
