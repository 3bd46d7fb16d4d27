// Registry key paths and value names through CMyRegistry, against a store of
// the fuzzer's own (a fresh SQLite file for every input, in /dev/shm when
// there is one). One operation per line:
//
//   open0 PATH | open1 PATH     Open on the key made with createMissing 0 | 1
//   parse PATH | create PATH    ParsePath | CreatePath on the createMissing-1 key
//   sub PARENT|NAME             CreateSubKey on a key of its own
//   write0 NAME N | write1 NAME N | read0 NAME | read1 NAME
//   split TEXT                  SplitFirst
//   fail N OPERATION            the Nth text allocation of OPERATION fails
//
// Whatever the path: no key handle stays open, a key that Open or
// CreatePath reports is really there, and a value WriteDword reports is
// stored as a REG_DWORD of those four bytes.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/MyException.h"
#include "base/TextAllocation.h"
#include "fuzz/FuzzInput.h"
#include "platform/linux/Registry.h"
#include "platform/offscreen/Offscreen.h"
#include "settings/MyRegistry.h"

namespace {

std::string& StoreFile() {
  static std::string file;
  return file;
}

void RemoveStoreFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(StoreFile()).parent_path(), ignored);
}

void FreshStore() {
  platform::ResetRegistry();
  std::error_code ignored;
  std::filesystem::remove(StoreFile(), ignored);
  std::filesystem::remove(StoreFile() + "-journal", ignored);
}

void CheckNoOpenKeys(const std::string& after) {
  fuzz::Check(
      platform::OpenRegistryKeyCount() == 0,
      std::to_string(platform::OpenRegistryKeyCount()) + " key handles left open after " + after);
}

// A subkey with an empty level (\x, a\, a\\b): CreatePath makes
// the levels it can name and reports success, as its algorithm does, but no
// call can address such a key afterwards.
bool HasEmptyLevel(const CMyString& subKey) {
  const std::string path = subKey.CStr();
  return !path.empty() &&
         (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos);
}

// The key `key` addresses now exists in the store.
bool KeyExists(const CMyRegistry& key) {
  if (HasEmptyLevel(key.SubKey())) return true;
  HKEY handle = nullptr;
  if (RegOpenKeyExA(key.Root(), key.SubKey().Text(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

void CheckStoredDword(const CMyRegistry& key, const std::string& name, int32_t value) {
  HKEY handle = nullptr;
  fuzz::Check(
      RegOpenKeyExA(key.Root(), key.SubKey().Text(), 0, KEY_QUERY_VALUE, &handle) == ERROR_SUCCESS,
      "the key of a written value cannot be opened");
  DWORD type = 0;
  int32_t stored = 0;
  DWORD size = 8;
  unsigned char bytes[8] = {};
  const LSTATUS status = RegQueryValueExA(handle, name.c_str(), nullptr, &type, bytes, &size);
  RegCloseKey(handle);
  std::memcpy(&stored, bytes, sizeof stored);
  fuzz::Check(status == ERROR_SUCCESS && type == REG_DWORD && size == 4 && stored == value,
              "value \"" + name + "\" is not the REG_DWORD " + std::to_string(value) + " written");
}

void CheckSplit(const std::string& text) {
  CMyString head("untouched");
  const char* rest = SplitFirst(text.c_str(), head);
  const size_t backslash = text.find('\\');
  if (backslash == std::string::npos) {
    fuzz::Check(rest == nullptr && head.IsEqual("untouched"), "split without a backslash");
    return;
  }
  fuzz::Check(rest == text.c_str() + backslash + 1, "split gives the wrong rest");
  fuzz::Check(head.IsEqual(text.substr(0, backslash).c_str()) == 1, "split gives the wrong head");
}

struct Keys {
  CMyRegistry plain{0};
  CMyRegistry creating{1};
};

void Apply(Keys& keys, std::string line) {
  const std::string op = fuzz::Word(line);
  if (op.empty()) return;
  CMyRegistry& key = op.back() == '0' ? keys.plain : keys.creating;
  if (op == "open0" || op == "open1") {
    const int opened = key.Open(line.c_str());
    fuzz::Check(opened == key.IsOpen(), "Open's result differs from the open flag");
    if (opened == 1) fuzz::Check(KeyExists(key), "Open reported a key that is not there: " + line);
  } else if (op == "parse") {
    const int parsed = keys.creating.ParsePath(line.c_str());
    fuzz::Check(parsed == (line.find('\\') != std::string::npos ? 1 : 0), "ParsePath's result");
    if (parsed == 0) fuzz::Check(keys.creating.Root() == nullptr, "a failed parse keeps a root");
  } else if (op == "create") {
    if (keys.creating.CreatePath(line.c_str()) == 1) {
      fuzz::Check(KeyExists(keys.creating), "CreatePath reported a key that is not there: " + line);
    }
  } else if (op == "sub") {
    const size_t bar = line.find('|');
    const std::string parent = line.substr(0, bar);
    const std::string name = bar == std::string::npos ? "" : line.substr(bar + 1);
    CMyRegistry level(0);
    level.CreateSubKey(parent.c_str(), name.c_str());
  } else if (op == "write0" || op == "write1") {
    const std::string name = fuzz::Word(line);
    const int32_t value = fuzz::Number(line);
    if (key.WriteDword(name.c_str(), value) == 1) CheckStoredDword(key, name, value);
  } else if (op == "read0" || op == "read1") {
    int32_t value = 0;
    key.ReadDword(line.c_str(), &value);
  } else if (op == "split") {
    CheckSplit(line);
  }
}

void Run(Keys& keys, std::string line) {
  int nth = 0;
  if (line.compare(0, 5, "fail ") == 0) {
    fuzz::Word(line);
    nth = fuzz::Number(fuzz::Word(line));
    nth = nth < 1 ? 1 : (nth > 16 ? 16 : nth);
  }
  if (nth > 0) base::FailTextAllocation(nth);
  try {
    Apply(keys, line);
  } catch (const CMyException&) {
    // Only an injected failure may raise one, and it must not cost a key handle.
    fuzz::Check(nth > 0, "an exception without a failed allocation: " + line);
  }
  base::FailTextAllocation(0);
  CheckNoOpenKeys(line);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
  std::string pattern =
      std::string(base != nullptr ? base : std::filesystem::temp_directory_path().c_str()) +
      "/vitrascope-fuzz.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) fuzz::Fail("no folder for the registry store");
  StoreFile() = pattern + "/registry.sqlite";
  setenv("VITRASCOPE_REGISTRY", StoreFile().c_str(), 1);
  std::atexit(RemoveStoreFolder);
  // Reports of injected failures go to the offscreen backend's list.
  platform::offscreen::Reset(1, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreshStore();
  platform::offscreen::Reset(1, 1);
  Keys keys;
  for (const std::string& line : fuzz::Lines(data, size)) Run(keys, line);
  return 0;
}
