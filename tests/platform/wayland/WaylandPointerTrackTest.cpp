// The pointer as the saver sees it on Wayland: a first position is never a
// move, moves are what the pointer moved, across outputs too, and a pointer
// that comes back starts afresh.
#include <gtest/gtest.h>

#include <vector>

#include "platform/wayland/WaylandPointerTrack.h"

namespace {

using platform::wayland::PointerTrack;

// Plays scripted pointer events into a PointerTrack and compares the steps it reports with those
// listed in the table. Each case gets a fresh track and runs its events in order, while the loop
// remembers the last X and Y so that it can check the returned flag and work out the step. A
// separate test covers a track before and at its first entry.
struct Event {
  enum Kind { kEnter, kMove, kSeat } kind;
  // Stays 0 for kSeat, which carries no position.
  double x = 0;
  double y = 0;
};

struct TrackCase {
  const char* name;
  std::vector<Event> events;
  // The reported moves, one per event that changed the position.
  std::vector<std::pair<int, int>> moves;
};

const TrackCase kCases[] = {
    {"the first entry is no move, the next motion is",
     {{Event::kEnter, 960, 540}, {Event::kMove, 981, 540}},
     {{21, 0}}},
    {"crossing into the next output's surface is a move like any other",
     {{Event::kEnter, 1910, 100}, {Event::kMove, 1919.5, 100}, {Event::kEnter, 1920.25, 101}},
     {{9, 0}, {1, 1}}},
    {"a pointer that comes back far away starts afresh",
     {{Event::kEnter, 10, 10},
      {Event::kSeat},
      {Event::kEnter, 1500, 900},
      {Event::kMove, 1503, 900}},
     {{3, 0}}},
    {"motion before any entry counts as the entry",
     {{Event::kMove, 300, 300}, {Event::kMove, 300, 280}},
     {{0, -20}}},
    {"sub-unit motion within one unit reports nothing",
     {{Event::kEnter, 5.1, 5.1}, {Event::kMove, 5.9, 5.9}, {Event::kMove, 4.9, 5.0}},
     {{-1, 0}}},
};

TEST(WaylandPointerTrackTest, MovesAreWhatThePointerMoved) {
  for (const TrackCase& c : kCases) {
    SCOPED_TRACE(c.name);
    PointerTrack track;
    std::vector<std::pair<int, int>> moves;
    int lastX = track.X();
    int lastY = track.Y();
    for (const Event& event : c.events) {
      bool moved = false;
      if (event.kind == Event::kSeat) {
        track.SeatChanged();
        // lastX and lastY stay as they are, so a seat change that shifted the position itself
        // would fail the check at the entry that follows.
        continue;
      }
      moved = event.kind == Event::kEnter ? track.Enter(event.x, event.y)
                                          : track.Move(event.x, event.y);
      // X and Y add up movement and are not the place on the screen: entering at 960 leaves X at
      // 0, and moving to 981 makes it 21.
      EXPECT_EQ(moved, track.X() != lastX || track.Y() != lastY);
      if (moved) moves.emplace_back(track.X() - lastX, track.Y() - lastY);
      lastX = track.X();
      lastY = track.Y();
    }
    EXPECT_EQ(moves, c.moves);
    EXPECT_TRUE(track.Known());
  }
}

TEST(WaylandPointerTrackTest, UnknownUntilThePointerArrives) {
  PointerTrack track;
  EXPECT_FALSE(track.Known());
  track.SeatChanged();
  EXPECT_FALSE(track.Known());
  EXPECT_FALSE(track.Enter(70000.0, -70000.0));
  EXPECT_EQ(track.X(), 0);
  EXPECT_EQ(track.Y(), 0);
}

}  // namespace
