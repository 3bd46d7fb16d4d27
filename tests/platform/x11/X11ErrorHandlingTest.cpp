// A connection the server drops must end the process through our handler
// for a lost connection (its line, exit code 1). Xlib may meet the loss on a
// write, when the server closes the socket between its poll and its writev:
// that write must fail and reach the handler, not end the process by
// SIGPIPE (exit code 141 in a shell) as a saver busy presenting would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// After gtest: Xlib's macros (None, Bool) would break its templates.
#include "platform/xlib/X11ErrorHandling.h"

namespace {

// Writes to a pipe nobody reads any more, as Xlib writes to a socket the
// server has closed; exits 0 when the write failed with EPIPE.
void WriteToAClosedPeer() {
  platform::x11::InstallErrorHandlers();
  int ends[2];
  if (pipe(ends) != 0) std::_Exit(3);
  close(ends[0]);
  const char byte = 0;
  const bool failed = write(ends[1], &byte, 1) < 0 && errno == EPIPE;
  std::_Exit(failed ? 0 : 4);
}

TEST(X11ErrorHandling, AWriteToAClosedPeerFailsInsteadOfEndingTheProcess) {
  EXPECT_EXIT(WriteToAClosedPeer(), testing::ExitedWithCode(0), "");
}

}  // namespace
