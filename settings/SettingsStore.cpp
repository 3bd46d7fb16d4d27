#include "settings/SettingsStore.h"

#include <cstdint>

#include "platform/RegistryFailure.h"
#include "platform/RegistrySave.h"
#include "settings/MyRegistry.h"
#include "settings/Settings.h"

namespace {

const char kSettingsKey[] = "HKCU\\Software\\Vitrascope";

struct StoredSetting {
  const char* valueName;
  int32_t Settings::*field;
};

// In the order they are read and written.
const StoredSetting kStoredSettings[] = {
    {"threshold", &Settings::threshold},
    {"numEffect", &Settings::numEffect},
    {"nbCycles", &Settings::nbCycles},
    {"isFull", &Settings::isFull},
};

// The settings key, opened by LoadSettings and kept for the whole run.
CMyRegistry& SettingsKey() {
  static CMyRegistry key(1);
  return key;
}

// The four values in order; the status of the first that could not be written.
LSTATUS WriteSettings(CMyRegistry& key) {
  // The store may have been busy or unreadable at the start only.
  if (!key.IsOpen()) key.Open(kSettingsKey);
  for (const StoredSetting& setting : kStoredSettings) {
    if (!key.WriteDword(setting.valueName, g_settings.*setting.field)) {
      return key.LastStatus() != ERROR_SUCCESS ? key.LastStatus() : ERROR_WRITE_FAULT;
    }
  }
  return ERROR_SUCCESS;
}

}  // namespace

void LoadSettings() {
  CMyRegistry& key = SettingsKey();
  key.Open(kSettingsKey);
  const Settings defaults;
  for (const StoredSetting& setting : kStoredSettings) {
    if (!key.ReadDword(setting.valueName, &(g_settings.*setting.field))) {
      g_settings.*setting.field = defaults.*setting.field;
    }
  }
}

bool SaveSettings(std::string* failure) {
  // One save: on Linux the four values land together or not at all.
  LSTATUS status = platform::BeginRegistrySave();
  if (status == ERROR_SUCCESS) {
    status = WriteSettings(SettingsKey());
    const LSTATUS ended = platform::EndRegistrySave(status == ERROR_SUCCESS);
    if (status == ERROR_SUCCESS) status = ended;
  }
  if (status == ERROR_SUCCESS) return true;
  if (failure != nullptr) *failure = platform::RegistryFailureText(kSettingsKey, status);
  return false;
}
