// The copy of the saver into the system directory that the preview and
// debug modes make before anything else.
#pragma once

// Copies vitrascope.scr from the current directory into the system
// directory, replacing an earlier copy. Nothing happens when there is no
// such file, or when a directory and the file's name do not fit into a
// MAX_PATH buffer together.
void CopySaverIntoSystemDirectory();
