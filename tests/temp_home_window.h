#pragma once

// A real main window (offscreen) on a template store in a temporary home, with the file
// dialogs answered by the test and the warnings collected instead of shown.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "ui/main_window.h"

namespace ws::test {

class TempHomeWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").c_str(), 1);
    auto store = templates::OpenSQLite(home.path() + "/config/Wirescape/templates.db");
    ASSERT_TRUE(store) << store.error().text();
    ASSERT_TRUE((*store)->EnsureDefaults());
    auto built = ui::NewMainWindow(*store, "0.1.0");
    ASSERT_TRUE(built) << built.error().text();
    w = std::move(*built);
    w->prompts.SaveFile = [this](QWidget*, const QString& caption, const QString& filter) {
      saveQuestions.push_back(caption.toStdString() + " | " + filter.toStdString());
      return QString::fromStdString(saveAnswer);
    };
    w->prompts.Warning = [this](QWidget*, const QString& title, const QString& text) {
      warnings.push_back(title.toStdString() + ": " + text.toStdString());
      if (OnWarning) OnWarning();
    };
    w->prompts.Confirm = [this](QWidget*, const QString& title, const QString& text) {
      confirms.push_back(title.toStdString() + ": " + text.toStdString());
      return confirmAnswer;
    };
    QCoreApplication::processEvents();  // the window-state restore of the first turn
  }

  std::string title() const { return w->Window->windowTitle().toStdString(); }

  TempDir home;
  std::unique_ptr<ui::MainWindow> w;
  std::string saveAnswer;
  bool confirmAnswer = false;
  std::vector<std::string> saveQuestions, warnings, confirms;
  // Runs while a warning is on screen.
  std::function<void()> OnWarning;
};

}  // namespace ws::test
