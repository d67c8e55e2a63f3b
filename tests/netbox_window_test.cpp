// The NetBox imports through the real window: the Templates menu's actions, the dock, a device.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "canvas/device_item.h"
#include "canvas/scene.h"
#include "netbox_fixtures.h"
#include "temp_home_window.h"
#include "ui/device_dialogs.h"
#include "ui/template_dock.h"

namespace ws::test {
namespace {

// Looks import actions up by their text in the menu bar and triggers them, with the window's
// prompts replaced by lambdas that record each question and return a preset answer. A test writes
// fixture files to a temporary directory, sets filesAnswer or folderAnswer, triggers the action,
// then compares the recorded texts and the dock's tree. The lambdas have to be in place before an
// action is triggered. The lookup gives null when no text matches exactly, so the tests assert on
// it first.
QAction* templatesAction(ui::MainWindow& w, const QString& text) {
  for (QAction* menu : w.menuBar()->actions()) {
    if (menu->text() != "Templates" || !menu->menu()) continue;
    for (QAction* a : menu->menu()->actions()) {
      if (a->text() == text) return a;
    }
  }
  return nullptr;
}

class NetBoxImportWindow : public TempHomeWindowTest {
 protected:
  void SetUp() override {
    // The base setup comes first because the lambdas below are installed on the window it
    // provides.
    TempHomeWindowTest::SetUp();
    // The answer is read when the dialog is asked for, not here, so a test can set it after SetUp
    // and change it between two triggers.
    w->prompts().OpenFiles = [this](QWidget*, const QString& caption, const QString& filter) {
      questions.push_back(caption.toStdString() + " | " + filter.toStdString());
      return filesAnswer;
    };
    w->prompts().OpenFolder = [this](QWidget*, const QString& caption) {
      questions.push_back(caption.toStdString());
      return folderAnswer;
    };
    w->prompts().Inform = [this](QWidget*, const QString& title, const QString& text) {
      informs.push_back(title.toStdString() + ": " + text.toStdString());
    };
  }

  // Vendor entry text → model texts under it.
  std::map<std::string, std::vector<std::string>> dockEntries() const {
    std::map<std::string, std::vector<std::string>> out;
    QTreeWidget* tree = w->TemplateList()->Tree;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* vendor = tree->topLevelItem(i);
      // The entry is created even for a vendor without models, and two tree entries with the same
      // text would share one list.
      auto& models = out[vendor->text(0).toStdString()];
      for (int j = 0; j < vendor->childCount(); ++j) {
        models.push_back(vendor->child(j)->text(0).toStdString());
      }
    }
    return out;
  }

  TempDir files;
  QStringList filesAnswer;
  QString folderAnswer;
  std::vector<std::string> questions, informs;
};

TEST_F(NetBoxImportWindow, ImportedTypesAppearInTheDockAndPlaceTheirPorts) {
  WriteFile(files.file("switch.yaml"), netbox::switchYAML());
  WriteFile(files.file("ap.yml"), netbox::kAPYAML);
  filesAnswer = {QString::fromStdString(files.file("switch.yaml")),
                 QString::fromStdString(files.file("ap.yml"))};
  QAction* action = templatesAction(*w, "Import NetBox Device Types");
  ASSERT_NE(action, nullptr);
  action->trigger();
  EXPECT_EQ(questions, (std::vector<std::string>{
                           "Import NetBox Device Types | NetBox device types (*.yaml *.yml)"}));
  EXPECT_EQ(informs,
            (std::vector<std::string>{"Import NetBox Device Types: Imported 2 device types"}));
  EXPECT_TRUE(warnings.empty());
  auto entries = dockEntries();
  // Ubiquiti's list is pinned whole, order included; for Cisco only the presence of the imported
  // model is checked, so other entries may come and go.
  EXPECT_EQ(entries["Ubiquiti"], (std::vector<std::string>{"NanoStation M2", "U6 Pro"}));
  EXPECT_NE(std::find(entries["Cisco"].begin(), entries["Cisco"].end(), "Catalyst 9300L-48P-4G"),
            entries["Cisco"].end());
  ASSERT_TRUE(w->TemplateList()->Items.contains("cisco-c9300l-48p-4g"));

  // A device of the imported switch: copper at the bottom, uplinks on top, the rest on the right.
  auto t = w->Templates()->Get("cisco-c9300l-48p-4g");
  ASSERT_TRUE(t);
  auto device = ui::deviceFromTemplate(*t, {});
  w->Canvas()->AddDevice(device);
  auto item = w->Canvas()->Scene->Devices.at(device->ID);
  const QRectF box = item->Rect->sceneBoundingRect();
  std::map<std::string, int> sides;
  for (const auto& [id, p] : item->Ports) {
    const QPointF c = p->EllipseItem()->sceneBoundingRect().center();
    const std::string side = p->Record->Side;
    ++sides[side];
    SCOPED_TRACE(id);
    if (side == "bottom") {
      EXPECT_NEAR(c.y(), box.bottom(), canvas::kPortSize);
    } else if (side == "top") {
      EXPECT_NEAR(c.y(), box.top(), canvas::kPortSize);
    } else {
      // Any side other than bottom and top lands here; a port on the left would also show up in
      // the count below.
      EXPECT_NEAR(c.x(), box.right(), canvas::kPortSize);
    }
  }
  // All 54 ports are accounted for: comparing the whole map also fails on a side name that is not
  // listed.
  EXPECT_EQ(sides, (std::map<std::string, int>{{"bottom", 48}, {"right", 2}, {"top", 4}}));
}

TEST_F(NetBoxImportWindow, FolderImportReportsSkippedFiles) {
  std::filesystem::create_directories(files.file("lib/MikroTik"));
  std::filesystem::create_directories(files.file("lib/Acme"));
  WriteFile(files.file("lib/MikroTik/rb5009.yaml"), netbox::kRouterYAML);
  WriteFile(files.file("lib/Acme/broken.yaml"), netbox::kBrokenYAML);
  // The answer is the parent of both vendor folders, and the skipped file is reported relative to
  // it, as "Acme/broken.yaml".
  folderAnswer = QString::fromStdString(files.file("lib"));
  QAction* action = templatesAction(*w, "Import NetBox Device Type Folder");
  ASSERT_NE(action, nullptr);
  action->trigger();
  EXPECT_EQ(questions, (std::vector<std::string>{"Import NetBox Device Type Folder"}));
  EXPECT_TRUE(informs.empty());
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Import NetBox Device Type Folder: Imported 1 device type\n\nSkipped:\n"
                          "Acme/broken.yaml: yaml: end of sequence flow not found at line 3"}));
  // The map is a temporary that dies with this statement, so the list has to be copied; a
  // reference would dangle.
  const auto mikrotik = dockEntries()["MikroTik"];
  EXPECT_NE(std::find(mikrotik.begin(), mikrotik.end(), "RB5009UG+S+IN"), mikrotik.end());

  // Cancelled dialogs import nothing and say nothing.
  folderAnswer.clear();
  action->trigger();
  // The one warning is still that of the first run, so the second added none.
  EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
}  // namespace ws::test
