// The saver window's class.
#pragma once

// Registers the class named g_className for SaverWndProc; the result is of
// no use to anyone and is dropped.
void RegisterSaverClass();
