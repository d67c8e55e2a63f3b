#include <gtest/gtest.h>

#include "assets/icons.h"

namespace ws {
namespace {

TEST(ReadIcon, AcceptsBareAndFullPaths) {
  auto full = ReadIcon("device_icons/router.png");
  ASSERT_TRUE(full) << full.error().text();
  EXPECT_EQ(full->substr(0, 8), "\x89PNG\r\n\x1a\n");
  for (const char* path : {"router.png", "  device_icons/router.png\t", "./router.png"}) {
    auto icon = ReadIcon(path);
    ASSERT_TRUE(icon) << path;
    EXPECT_EQ(*icon, *full) << path;
  }
  EXPECT_NE(*ReadIcon("switch.png"), *full);
}

TEST(ReadIcon, FailsOnEmptyAndUnknownPaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "assets: empty icon path"},
      {"   ", "assets: empty icon path"},
      {"toaster.png", "open device_icons/toaster.png: file does not exist"},
      {"device_icons/toaster.png", "open device_icons/toaster.png: file does not exist"},
      {"../templates/defaults/gs350.json",
       "open templates/defaults/gs350.json: file does not exist"},
  };
  for (auto [path, text] : cases) {
    auto icon = ReadIcon(path);
    ASSERT_FALSE(icon) << path;
    EXPECT_EQ(icon.error().text(), text) << path;
  }
}

TEST(ReadIcon, EveryIconOfTheSetIsAPng) {
  for (const char* name : {"ap", "camera", "cloud", "firewall", "hub", "multilayer-switch", "nas",
                           "pc", "psu_switch_off", "psu_switch_on", "router", "server", "switch"}) {
    auto icon = ReadIcon(std::string(name) + ".png");
    ASSERT_TRUE(icon) << name;
    EXPECT_EQ(icon->substr(1, 3), "PNG") << name;
  }
}

}  // namespace
}  // namespace ws
