// The program's string resources.
#pragma once

struct StringResource {
  unsigned id;
  const char* text;
};

// Null when no string has that id.
const char* FindStringResource(unsigned id);

extern const StringResource kStringResources[];
extern const int kStringResourceCount;
