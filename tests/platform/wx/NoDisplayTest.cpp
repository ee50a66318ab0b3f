// Starting the native backend without a display fails with a readable reason, no crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/Backend.h"
#include "platform/wx/NativeBackend.h"

// Both tests change the process-wide environment without restoring it, then expect the backend
// switch to be refused with a telling message.
TEST(NativeStart, WithoutDisplayFailsWithReason) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("GDK_BACKEND");
  std::string error;
  EXPECT_FALSE(platform::UseNativeBackend(&error));
  EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
  EXPECT_FALSE(platform::NativeBackendActive());
  EXPECT_STREQ(platform::CurrentBackend().Name(), "fallback");
}

// The message must quote the display tried, so a general one fails here; setenv's last argument,
// 1, replaces any DISPLAY already set.
TEST(NativeStart, UnreachableDisplayFailsWithReason) {
  setenv("DISPLAY", ":987", 1);
  unsetenv("GDK_BACKEND");
  std::string error;
  EXPECT_FALSE(platform::UseNativeBackend(&error));
  EXPECT_NE(error.find(":987"), std::string::npos) << error;
}
