/*
 * Keeps the first stop signal in g_signal for StopRequested to poll, and lets EndByStopSignal
 * raise it again under its default action once the caller has cleaned up.
 */
#include "hack/StopSignals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_signal = 0;

void RequestStop(int signal) {
  if (g_signal == 0) g_signal = signal;
}

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal ends a wait at once.
  action.sa_flags = 0;
  for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

bool StopRequested() { return g_signal != 0; }

void EndByStopSignal() {
  const int signal = g_signal;
  if (signal == 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  // Were the signal blocked, raise would only leave it pending and the process would run on.
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(signal);
}
