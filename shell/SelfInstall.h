// The copy of the saver into the system directory that the preview and
// debug modes make before anything else.
#pragma once

void CopySaverIntoSystemDirectory();
