#pragma once

// Reading "ui.ini" so that a damaged or hand-edited file never stops the program: a value that is
// there but cannot be read as what it stands for gives its default, and "window-state.log" gets
// one line naming it (once per file and key in a run, however often the value is read).

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <optional>

namespace ws::ui {

// "true" or "false" (as the settings write a flag), 1 or 0.
bool settingsFlag(QSettings& settings, const QString& key, bool fallback);
// A whole number; none when missing or unreadable.
std::optional<int> settingsInt(QSettings& settings, const QString& key);
// Bytes as the settings write them (@ByteArray); empty when missing or unreadable.
QByteArray settingsBytes(QSettings& settings, const QString& key);
// A list of texts (one text reads as a list of one); empty when missing or unreadable. An entry
// holding a NUL character is no path and makes the value unreadable.
QStringList settingsTexts(QSettings& settings, const QString& key);

// One text (a list of one reads as it); none when missing or unreadable, or holding a NUL.
std::optional<QString> settingsText(QSettings& settings, const QString& key);

// Logs that the value of key could not be used and its default stands (once per file and key).
void reportUnreadableSetting(QSettings& settings, const QString& key);
// Logs once per file that it could not be parsed whole; what could be read is used.
void reportSettingsFormat(QSettings& settings);

}  // namespace ws::ui
