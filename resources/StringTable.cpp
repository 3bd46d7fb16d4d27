/*
 * Keeps the program's strings in one constant table, searched by id.
 */
#include "resources/StringTable.h"

#include "resources/ResourceIds.h"

const StringResource kStringResources[] = {
    {IDS_DESCRIPTION, "Vitrascope"},
    {IDS_APP_TITLE, "Vitrascope"},
    {IDS_CLASS_NAME, "VITRASCOPE"},
};
// Other files see the array without its size, so they need this count.
const int kStringResourceCount = sizeof(kStringResources) / sizeof(kStringResources[0]);

const char* FindStringResource(unsigned id) {
  for (const StringResource& entry : kStringResources) {
    if (entry.id == id) return entry.text;
  }
  return nullptr;
}
