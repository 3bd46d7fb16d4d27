// The copy of the saver into the system directory that the preview and
// debug modes make before anything else.
#pragma once

// Copies the running program's own file into the system directory as
// vitrascope.scr, replacing an earlier copy. A file of that name in the
// current directory plays no part. Nothing happens when the system
// directory and the file's name, or the program's own path, do not fit
// into a MAX_PATH buffer.
void CopySaverIntoSystemDirectory();
