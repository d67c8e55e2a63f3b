#include "ui/settings_values.h"

#include <QMetaType>
#include <QVariantList>
#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "ui/window_state.h"

namespace ws::ui {
namespace {

// Logs `line` unless it was logged for this file and key before in this run.
void logOnce(QSettings& settings, const QString& key, const std::string& line) {
  static std::mutex mutex;
  static std::set<std::pair<QString, QString>> reported;
  {
    const std::lock_guard<std::mutex> hold(mutex);
    if (!reported.emplace(settings.fileName(), key).second) return;
  }
  appendWindowStateLog(line);
}

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// The texts of a value that is a text or a list of texts; none for anything else.
std::optional<QStringList> textsOf(const QVariant& v) {
  if (isText(v)) return QStringList{v.toString()};
  if (v.typeId() == QMetaType::QStringList) return v.toStringList();
  if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
  QStringList list;
  for (const QVariant& entry : v.toList()) {
    if (!isText(entry)) return std::nullopt;
    list.append(entry.toString());
  }
  return list;
}

}  // namespace

void reportUnreadableSetting(QSettings& settings, const QString& key) {
  logOnce(settings, key,
          "settings: unreadable value of " + key.toStdString() + " in " +
              settings.fileName().toStdString() + ", the default is used");
}

void reportSettingsFormat(QSettings& settings) {
  if (settings.status() != QSettings::FormatError) return;
  logOnce(settings, QString(),
          "settings: " + settings.fileName().toStdString() +
              " cannot be read whole; what can be read is used");
}

bool settingsFlag(QSettings& settings, const QString& key, bool fallback) {
  if (!settings.contains(key)) return fallback;
  const QVariant v = settings.value(key);
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  const QString text = isText(v) ? v.toString().trimmed().toLower() : QString();
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  reportUnreadableSetting(settings, key);
  return fallback;
}

std::optional<int> settingsInt(QSettings& settings, const QString& key) {
  if (!settings.contains(key)) return std::nullopt;
  bool ok = false;
  const QVariant v = settings.value(key);
  const int n = v.toInt(&ok);
  if (ok) return n;
  reportUnreadableSetting(settings, key);
  return std::nullopt;
}

QByteArray settingsBytes(QSettings& settings, const QString& key) {
  if (!settings.contains(key)) return {};
  const QVariant v = settings.value(key);
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  reportUnreadableSetting(settings, key);
  return {};
}

QStringList settingsTexts(QSettings& settings, const QString& key) {
  if (!settings.contains(key)) return {};
  const QVariant v = settings.value(key);
  // The settings write an empty list as an invalid value.
  if (!v.isValid()) return {};
  const std::optional<QStringList> list = textsOf(v);
  if (list && std::none_of(list->begin(), list->end(),
                           [](const QString& entry) { return entry.contains(QChar(0)); })) {
    return *list;
  }
  reportUnreadableSetting(settings, key);
  return {};
}

std::optional<QString> settingsText(QSettings& settings, const QString& key) {
  if (!settings.contains(key)) return std::nullopt;
  const std::optional<QStringList> list = textsOf(settings.value(key));
  if (list && list->size() == 1 && !list->front().contains(QChar(0))) return list->front();
  reportUnreadableSetting(settings, key);
  return std::nullopt;
}

}  // namespace ws::ui
