// The job the command line asks for.
#pragma once

enum SaverMode : int {
  kModeUnrecognised = 0,
  kModeFullScreen = 1,           // /S, -S
  kModeFullScreenAnnounced = 2,  // /s, -s: the system is told a saver runs
  kModeConfiguration = 3,        // nothing, /c, -c
  kModePreview = 4,              // /p, -p
  kModeDebug = 5,                // debug
};

// The first two characters decide, case-sensitively, so anything may follow
// them ("/c:4711" is configuration); only "debug" must stand alone.
SaverMode ParseSaverMode(const char* text);
