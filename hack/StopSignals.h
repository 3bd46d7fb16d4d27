// SIGTERM, SIGINT and SIGHUP ask the hack to end (the daemon sends SIGTERM
// on user activity): a flag that the frame loop reads between blocks of
// steps and while it waits. Once the hack has cleaned up, it ends by that
// same signal, as a program the signal had killed, so that the daemon and
// a shell see why it ended.
#pragma once

void InstallStopSignals();
bool StopRequested();
// Ends the process by the signal that asked to stop (the first one), its
// default action restored; returns when none did.
void EndByStopSignal();
