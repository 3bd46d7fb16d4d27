// The five registry calls over the registry store: handles name a root and a
// path, and carry the access they were opened with, which is checked as on
// Windows. Subkey paths are split at backslashes; an empty level ("A\\B",
// "\A", "A\") is refused with ERROR_INVALID_PARAMETER.
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/RegistryFailure.h"
#include "platform/RegistrySave.h"
#include "platform/linux/Registry.h"
#include "platform/linux/RegistryStore.h"

namespace platform {
namespace {

constexpr REGSAM kAllAccess = KEY_READ | KEY_WRITE;

struct OpenKey {
  KeyAddress address;
  REGSAM access = 0;
};

struct RegistryState {
  std::unique_ptr<RegistryStore> store;
  std::map<uintptr_t, OpenKey> handles;
  // Handles are never reused within a process, and stay clear of the roots.
  uintptr_t nextHandle = 0x1000;
};

RegistryState& State() {
  static RegistryState state;
  return state;
}

RegistryStore& Store() {
  RegistryState& state = State();
  if (state.store == nullptr) state.store = std::make_unique<RegistryStore>(DefaultRegistryFile());
  return *state.store;
}

bool IsRoot(HKEY key) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(key);
  return value >= 0x80000000u && value <= 0x80000006u;
}

// The key a handle stands for.
LSTATUS Resolve(HKEY key, OpenKey* open) {
  if (IsRoot(key)) {
    *open = {{key, ""}, kAllAccess};
    return ERROR_SUCCESS;
  }
  auto found = State().handles.find(reinterpret_cast<uintptr_t>(key));
  if (found == State().handles.end()) return ERROR_INVALID_HANDLE;
  *open = found->second;
  return ERROR_SUCCESS;
}

// The address of `subKey` below `parent`.
LSTATUS Below(const KeyAddress& parent, LPCSTR subKey, KeyAddress* child) {
  *child = parent;
  if (subKey == nullptr || *subKey == '\0') return ERROR_SUCCESS;
  const size_t length = std::strlen(subKey);
  if (subKey[0] == '\\' || subKey[length - 1] == '\\' || std::strstr(subKey, "\\\\") != nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  child->path = parent.path.empty() ? subKey : parent.path + "\\" + subKey;
  return ERROR_SUCCESS;
}

HKEY NewHandle(const KeyAddress& address, REGSAM access) {
  RegistryState& state = State();
  const uintptr_t handle = state.nextHandle;
  state.nextHandle += 4;
  state.handles[handle] = {address, access};
  return reinterpret_cast<HKEY>(handle);
}

}  // namespace

int OpenRegistryKeyCount() { return static_cast<int>(State().handles.size()); }

// The store says which file and why; a failure of the calls themselves
// (a handle, an access) is told by its code.
std::string RegistryFailureText(const char* /*keyPath*/, LSTATUS status) {
  RegistryStore& store = Store();
  if (!store.LastFailure().empty()) return store.LastFailure();
  return "cannot write the registry store \"" + store.File() + "\": error " +
         std::to_string(status);
}

LSTATUS BeginRegistrySave() { return Store().BeginSave(); }

LSTATUS EndRegistrySave(bool keep) { return Store().EndSave(keep); }

void ResetRegistry() {
  State().handles.clear();
  State().store.reset();
}

}  // namespace platform

using platform::KeyAddress;
using platform::OpenKey;

LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM desired,
                             PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  OpenKey parent;
  KeyAddress address;
  if (LSTATUS status = platform::Resolve(key, &parent); status != ERROR_SUCCESS) return status;
  if (LSTATUS status = platform::Below(parent.address, subKey, &address); status != ERROR_SUCCESS) {
    return status;
  }
  if (LSTATUS status = platform::Store().FindKey(address); status != ERROR_SUCCESS) return status;
  *result = platform::NewHandle(address, desired);
  return ERROR_SUCCESS;
}

// Always a new handle, even for an empty subkey, so that closing both the
// parent and the result is safe.
LSTATUS WINAPI RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  OpenKey parent;
  KeyAddress address;
  if (LSTATUS status = platform::Resolve(key, &parent); status != ERROR_SUCCESS) return status;
  if ((parent.access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
  if (LSTATUS status = platform::Below(parent.address, subKey, &address); status != ERROR_SUCCESS) {
    return status;
  }
  if (LSTATUS status = platform::Store().CreateKey(address); status != ERROR_SUCCESS) return status;
  *result = platform::NewHandle(address, platform::kAllAccess);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type,
                                LPBYTE data, LPDWORD dataSize) {
  if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  OpenKey open;
  if (LSTATUS status = platform::Resolve(key, &open); status != ERROR_SUCCESS) return status;
  if ((open.access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  DWORD storedType = REG_NONE;
  std::vector<BYTE> stored;
  LSTATUS status = platform::Store().ReadValue(open.address, valueName != nullptr ? valueName : "",
                                               &storedType, &stored);
  if (status != ERROR_SUCCESS) return status;
  if (type != nullptr) *type = storedType;
  if (dataSize == nullptr) return ERROR_SUCCESS;
  const DWORD size = static_cast<DWORD>(stored.size());
  if (data != nullptr) {
    if (*dataSize < size)
      status = ERROR_MORE_DATA;
    else if (size != 0)
      std::memcpy(data, stored.data(), size);
  }
  *dataSize = size;
  return status;
}

LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD /*reserved*/, DWORD type,
                              const BYTE* data, DWORD dataSize) {
  if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
  OpenKey open;
  if (LSTATUS status = platform::Resolve(key, &open); status != ERROR_SUCCESS) return status;
  if ((open.access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  return platform::Store().WriteValue(open.address, valueName != nullptr ? valueName : "", type,
                                      data, dataSize);
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
  if (platform::IsRoot(key)) return ERROR_SUCCESS;
  return platform::State().handles.erase(reinterpret_cast<uintptr_t>(key)) != 0
             ? ERROR_SUCCESS
             : ERROR_INVALID_HANDLE;
}
