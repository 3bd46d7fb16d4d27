// What the Windows program declares to the system in its application
// manifest: which systems it was made for, how it handles the screen's
// scale, the common controls it draws with and the rights it runs with.
#pragma once

struct SupportedSystem {
  const char* name;  // for the reader of the manifest
  const char* id;    // the system's compatibility id
};

struct ApplicationManifest {
  const char* assemblyName;
  const char* processorArchitecture;
  // Per-monitor awareness on Windows 10 1703 and later; older systems read
  // the fallback.
  const char* dpiAwareness;
  const char* dpiAwareFallback;
  const char* commonControlsName;
  const char* commonControlsVersion;
  const char* commonControlsPublicKeyToken;
  const char* executionLevel;
  const SupportedSystem* supportedSystems;
  int supportedSystemCount;
};

extern const ApplicationManifest kApplicationManifest;
