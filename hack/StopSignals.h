// SIGTERM, SIGINT and SIGHUP ask the hack to end (the daemon sends SIGTERM
// on user activity): a flag that the frame loop reads between blocks of
// steps and while it waits.
#pragma once

#include <cstdint>

void InstallStopSignals();
bool StopRequested();
// Waits that long, or less once a stop is asked for.
void SleepUnlessStopped(int64_t microseconds);
