// The version query: reports a supported system (platform 2, version 6.1); tests inject
// other values.
#pragma once

namespace platform {

struct OSVersion {
  unsigned PlatformId = 2;  // the NT platform
  unsigned Major = 6;
  unsigned Minor = 1;
  unsigned Build = 7601;
};

// The reported version; SetReportedVersion replaces it (tests), ResetReportedVersion restores.
OSVersion GetOSVersion();
void SetReportedVersion(const OSVersion& version);
void ResetReportedVersion();

}  // namespace platform

constexpr unsigned VER_PLATFORM_WIN32_NT = 2;
