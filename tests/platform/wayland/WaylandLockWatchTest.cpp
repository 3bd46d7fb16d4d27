// A screen lock beside the saver on Wayland: input that leaves the covers
// for good, or never reaches them, is a lock; input that crosses between
// covers, arrives a little late, or goes with its device is not.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/wayland/WaylandLockWatch.h"

namespace {

using platform::wayland::LockWatch;
using std::chrono::milliseconds;
using Input = LockWatch::Input;

// Each case plays a list of timed events into a fresh LockWatch, then asks once whether the screen
// counts as locked. Devices come and go, covers are armed and disarmed, and input enters and
// leaves; the watch has to combine these into one answer. Time is passed in as plain numbers, so
// nothing sleeps and the limits can be tested to the millisecond. Where a lock is expected, the
// watch's deadline is checked as well.
constexpr Input kPointer = Input::kPointer;
constexpr Input kKeyboard = Input::kKeyboard;

// Steps are played in list order, which settles the order of events with equal times. The input is
// read only for device, enter and leave steps, so an arm or disarm step can leave it at its
// default.
struct Step {
  enum Kind { kArm, kDisarm, kAdded, kRemoved, kEnter, kLeave } kind;
  int atMs = 0;
  Input input = kPointer;
};

struct WatchCase {
  const char* name;
  std::vector<Step> steps;
  // Counted from the same start as the steps, and not earlier than the last of them.
  int askMs;  // when Locked is asked
  bool locked;
};

// Two limits show here. After a leave at 900 the answer is still no at 1149 and yes at 1150, a
// grace of 250 ms. Input that is present but never enters has to count as a lock by 1000 ms after
// arming, or after its device returns: 5 + 1000 and 2000 + 1000. One input still on a cover is
// enough to rule a lock out, and an entry made before arming counts too.
const WatchCase kCases[] = {
    {"the pointer and the keyboard leave for good",
     {{Step::kAdded, 0, kPointer},
      {Step::kAdded, 0, kKeyboard},
      {Step::kEnter, 0, kKeyboard},
      {Step::kArm, 5},
      {Step::kEnter, 6, kPointer},
      {Step::kLeave, 900, kPointer},
      {Step::kLeave, 900, kKeyboard}},
     900 + 250,
     true},
    {"... but not before the grace is over",
     {{Step::kAdded, 0, kPointer},
      {Step::kArm, 5},
      {Step::kEnter, 6, kPointer},
      {Step::kLeave, 900, kPointer}},
     900 + 249,
     false},
    {"the pointer crosses to the next output's cover",
     {{Step::kAdded, 0, kPointer},
      {Step::kArm, 5},
      {Step::kEnter, 6, kPointer},
      {Step::kLeave, 900, kPointer},
      {Step::kEnter, 900, kPointer}},
     5000,
     false},
    {"the pointer leaves while the keyboard stays",
     {{Step::kAdded, 0, kPointer},
      {Step::kAdded, 0, kKeyboard},
      {Step::kArm, 5},
      {Step::kEnter, 6, kKeyboard},
      {Step::kEnter, 6, kPointer},
      {Step::kLeave, 900, kPointer}},
     5000,
     false},
    {"the pointer goes away with its device",
     {{Step::kAdded, 0, kPointer},
      {Step::kArm, 5},
      {Step::kEnter, 6, kPointer},
      {Step::kLeave, 900, kPointer},
      {Step::kRemoved, 900, kPointer}},
     5000,
     false},
    {"the pointer comes back and never reaches a cover",
     {{Step::kAdded, 0, kPointer},
      {Step::kArm, 5},
      {Step::kEnter, 6, kPointer},
      {Step::kLeave, 900, kPointer},
      {Step::kRemoved, 900, kPointer},
      {Step::kAdded, 2000, kPointer}},
     2000 + 1000,
     true},
    {"the pointer comes back and enters",
     {{Step::kAdded, 0, kPointer},
      {Step::kArm, 5},
      {Step::kEnter, 6, kPointer},
      {Step::kRemoved, 900, kPointer},
      {Step::kAdded, 2000, kPointer},
      {Step::kEnter, 2003, kPointer}},
     9000,
     false},
    {"covers shown under a lock: nothing ever enters",
     {{Step::kAdded, 0, kPointer}, {Step::kAdded, 0, kKeyboard}, {Step::kArm, 5}},
     5 + 1000,
     true},
    {"keyboard focus a little late",
     {{Step::kAdded, 0, kKeyboard}, {Step::kArm, 5}, {Step::kEnter, 700, kKeyboard}},
     5000,
     false},
    {"input that entered before the covers were watched",
     {{Step::kAdded, 0, kPointer}, {Step::kEnter, 2, kPointer}, {Step::kArm, 5}},
     5000,
     false},
    {"a seat with no devices shows nothing either way", {{Step::kArm, 5}}, 60000, false},
    {"covers gone: nothing is watched",
     {{Step::kAdded, 0, kPointer}, {Step::kArm, 5}, {Step::kDisarm, 500}},
     5000,
     false},
};

TEST(WaylandLockWatch, TellsALockFromOrdinaryInput) {
  for (const WatchCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A zero time point serves as the start, so no real clock is read.
    const LockWatch::Clock::time_point start{};
    LockWatch watch;
    for (const Step& step : c.steps) {
      const auto at = start + milliseconds(step.atMs);
      switch (step.kind) {
        case Step::kArm:
          watch.Arm(at);
          break;
        case Step::kDisarm:
          watch.Disarm();
          break;
        case Step::kAdded:
          watch.Device(step.input, true, at);
          break;
        case Step::kRemoved:
          watch.Device(step.input, false, at);
          break;
        case Step::kEnter:
          // Entering takes no time: it ends a wait, while arming, adding a device and leaving can
          // each start one.
          watch.Entered(step.input);
          break;
        case Step::kLeave:
          watch.Left(step.input, at);
          break;
      }
    }
    EXPECT_EQ(watch.Locked(start + milliseconds(c.askMs)), c.locked);
    // A wait bounded by the deadline wakes in time to see it.
    if (c.locked) {
      // The deadline is optional, so it must be known to hold a value before it is read below.
      ASSERT_TRUE(watch.Deadline().has_value());
      EXPECT_LE(*watch.Deadline(), start + milliseconds(c.askMs));
    }
  }
}

}  // namespace
