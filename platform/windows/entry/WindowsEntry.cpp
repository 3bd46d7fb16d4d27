// PLATFORM: Windows.
// The saver's own program file. The runtime's start-up calls WinMain (in
// shell/WinMain.cpp); the resources (strings, icons, the dialog) are linked
// in beside this file from the script generated out of resources/.
