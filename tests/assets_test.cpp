#include <gtest/gtest.h>

#include <QFile>
#include <QResource>
#include <QStringView>

#include "assets/icons.h"

namespace ws {
namespace {

void be16(std::string& b, uint16_t v) {
  b += static_cast<char>(v >> 8);
  b += static_cast<char>(v & 0xff);
}
void be32(std::string& b, uint32_t v) {
  be16(b, static_cast<uint16_t>(v >> 16));
  be16(b, static_cast<uint16_t>(v & 0xffff));
}

// Registers one file at ":/" + name, as the program's own resources outside the icon folder
// (its application icon, its templates) are there in the real program. The bytes are Qt's
// binary resource format, version 1: a header, a tree of a root folder and one file, the name
// with its hash, and the data.
// Registered while alive.
class TopLevelResource {
 public:
  TopLevelResource(const QString& name, const std::string& bytes);
  ~TopLevelResource() {
    QResource::unregisterResource(reinterpret_cast<const uchar*>(rcc_.data()));
  }
  TopLevelResource(const TopLevelResource&) = delete;
  TopLevelResource& operator=(const TopLevelResource&) = delete;

 private:
  std::string rcc_;  // must outlive the registration
};

TopLevelResource::TopLevelResource(const QString& name, const std::string& bytes) {
  std::string names;
  be16(names, static_cast<uint16_t>(name.size()));
  be32(names, qt_hash(name));
  for (QChar c : name) be16(names, c.unicode());
  std::string tree;
  be32(tree, 0), be16(tree, 2), be32(tree, 1), be32(tree, 1);  // root: folder, 1 child at node 1
  be32(tree, 0), be16(tree, 0), be16(tree, 0), be16(tree, 1), be32(tree, 0);  // file, C locale
  std::string data;
  be32(data, static_cast<uint32_t>(bytes.size()));
  data += bytes;
  std::string& rcc = rcc_;
  rcc = "qres";
  be32(rcc, 1);
  const uint32_t treeAt = 20;
  be32(rcc, treeAt);
  be32(rcc, treeAt + static_cast<uint32_t>(tree.size()));
  be32(rcc, treeAt + static_cast<uint32_t>(tree.size() + data.size()));
  rcc += tree + data + names;
  EXPECT_TRUE(QResource::registerResource(reinterpret_cast<const uchar*>(rcc.data())));
}

TEST(ReadIcon, AcceptsBareAndFullPaths) {
  auto full = ReadIcon("device_icons/router.png");
  ASSERT_TRUE(full) << full.error().text();
  EXPECT_EQ(full->substr(0, 8), "\x89PNG\r\n\x1a\n");
  for (const char* path : {"router.png", "  device_icons/router.png\t", "./router.png",
                           "device_icons//./x/../router.png"}) {
    auto icon = ReadIcon(path);
    ASSERT_TRUE(icon) << path;
    EXPECT_EQ(*icon, *full) << path;
  }
  EXPECT_NE(*ReadIcon("switch.png"), *full);
}

TEST(ReadIcon, FailsOnEmptyAndUnknownPaths) {
  const TopLevelResource outside("icon.png", "not an icon of the set");
  ASSERT_TRUE(QFile::exists(":/icon.png"));
  const std::pair<const char*, const char*> cases[] = {
      {"", "assets: empty icon path"},
      {"   ", "assets: empty icon path"},
      {"toaster.png", "open device_icons/toaster.png: file does not exist"},
      {"device_icons/toaster.png", "open device_icons/toaster.png: file does not exist"},
      {"../templates/defaults/gs350.json",
       "open templates/defaults/gs350.json: file does not exist"},
      {"device_icons/../icon.png", "open icon.png: file does not exist"},
      {"device_icons/./../device_icons/../icon.png", "open icon.png: file does not exist"},
      {"../icon.png", "open icon.png: file does not exist"},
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
