// A file copy, and a file write, that never leave a half-written target
// behind.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Copies the regular file `source` to `target`: the data goes into a
// temporary file in the target's folder, is flushed to disk and then
// renamed over the target, so readers see the old file or the whole new one.
// The copy takes the source's permission bits, within the process's umask,
// and its modification time; a source that is no regular file (a folder, a
// FIFO, a device) copies nothing. A
// symbolic link at `target` is replaced, never written through. With
// `failIfExists`, any existing entry at `target` (a dangling link too) makes
// the copy fail. On failure nothing is left in the target's folder, and a
// copy removes what copies that died on the way (a signal) left there.
bool CopyFileAtomically(const std::string& source, const std::string& target, bool failIfExists);

// Writes `size` bytes as the whole of `target` in the same way: the old file
// or the new one, never part of it, and nothing of a write that failed or
// whose process died; the new file gets the bits the umask allows. 0 on
// success, else the errno value of what failed.
int WriteFileAtomically(const std::string& target, const void* data, size_t size);

}  // namespace platform
