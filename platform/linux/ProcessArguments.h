#pragma once

namespace platform {

// Recorded by main() for ArgumentCount/ArgumentVector; tests set their own.
void SetProcessArguments(int argc, char** argv);

}  // namespace platform
