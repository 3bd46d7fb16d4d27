// The page's canvas as the screen, for the web entry: the page fills the
// screen's bytes from a picture (through the module's memory) and draws
// them into its canvas after each present.
#pragma once

namespace platform::web {

// Makes the screen width x height, black and opaque. False when its memory
// cannot be had: the screen is then left as it was.
bool ResizeScreen(int width, int height);

// Top-down rows of width * 4 bytes, each pixel red, green, blue, alpha:
// the layout of the canvas's ImageData. Null while the screen is empty.
unsigned char* ScreenBytes();
int ScreenWidth();
int ScreenHeight();

}  // namespace platform::web
