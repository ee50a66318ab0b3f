// The reported system version.
#include "platform/os/Version.h"

namespace platform {

namespace {
OSVersion& Reported() {
  static OSVersion version;
  return version;
}
}  // namespace

OSVersion GetOSVersion() { return Reported(); }
void SetReportedVersion(const OSVersion& version) { Reported() = version; }
void ResetReportedVersion() { Reported() = OSVersion(); }

}  // namespace platform
