#include "ui/find_bar.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace ws::ui {
namespace {

constexpr int kBarWidth = 380;
constexpr int kInset = 8;
constexpr int kVisibleRows = 8;
constexpr int kIDRole = Qt::UserRole;

QString fromStd(const std::string& s) { return QString::fromStdString(s).trimmed(); }

// The first field of the device holding the query, or none.
std::optional<QString> matchingField(const ws::Device& device, const QString& query) {
  std::vector<QString> fields = {fromStd(device.Hostname), fromStd(device.ManagementIP),
                                 fromStd(device.UUID), fromStd(device.Location)};
  for (const std::string& tag : device.Tags) fields.push_back(fromStd(tag));
  for (const QString& field : fields)
    if (field.contains(query, Qt::CaseInsensitive)) return field;
  return std::nullopt;
}

QToolButton* toolButton(const QString& text, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

std::vector<DeviceMatch> FindDevices(const ws::Diagram& diagram, const QString& query) {
  std::vector<DeviceMatch> matches;
  const QString wanted = query.trimmed();
  if (wanted.isEmpty() || !diagram.Devices) return matches;
  for (const auto& [id, device] : *diagram.Devices) {
    if (!device) continue;
    const std::optional<QString> field = matchingField(*device, wanted);
    if (!field) continue;
    const QString host = fromStd(device->Hostname);
    QString label = host.isEmpty() ? QStringLiteral("(no host name)") : host;
    if (*field != host) label += " (" + *field + ")";
    matches.push_back({id, label});
  }
  std::stable_sort(matches.begin(), matches.end(), [](const DeviceMatch& a, const DeviceMatch& b) {
    return QString::compare(a.Label, b.Label, Qt::CaseInsensitive) < 0;
  });
  return matches;
}

FindBar::FindBar(QWidget* view) : QFrame(view) {
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  Query = new QLineEdit(this);
  Query->setPlaceholderText("Host name, IP, UUID, location or tag");
  Query->setClearButtonEnabled(true);
  Count = new QLabel(this);
  Count->setTextFormat(Qt::PlainText);
  Previous = toolButton("Previous", this);
  Next = toolButton("Next", this);
  Close = toolButton("Close", this);
  Matches = new QListWidget(this);
  Matches->setUniformItemSizes(true);
  Matches->setFocusPolicy(Qt::NoFocus);  // the keyboard stays in the query; Up and Down steer

  auto* row = new QHBoxLayout;
  row->addWidget(Query, 1);
  row->addWidget(Count);
  row->addWidget(Previous);
  row->addWidget(Next);
  row->addWidget(Close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(row);
  layout->addWidget(Matches);

  const auto addKeys = [this](const QList<QKeySequence>& keys, std::function<void()> run) {
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(action, &QAction::triggered, this, [run] { run(); });
    addAction(action);
  };
  addKeys(QKeySequence::keyBindings(QKeySequence::FindNext), [this] { Step(1); });
  addKeys(QKeySequence::keyBindings(QKeySequence::FindPrevious), [this] { Step(-1); });
  addKeys({QKeySequence(Qt::Key_Escape)}, [this] { Dismiss(); });

  QObject::connect(Query, &QLineEdit::textChanged, this, [this] { Refresh(); });
  QObject::connect(Query, &QLineEdit::returnPressed, this, [this] { ShowCurrent(); });
  QObject::connect(Matches, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    Matches->setCurrentItem(item);
    ShowCurrent();
  });
  QObject::connect(Previous, &QToolButton::clicked, this, [this] { Step(-1); });
  QObject::connect(Next, &QToolButton::clicked, this, [this] { Step(1); });
  QObject::connect(Close, &QToolButton::clicked, this, [this] { Dismiss(); });
  Query->installEventFilter(this);
  view->installEventFilter(this);
  hide();
}

void FindBar::Open() {
  Refresh();
  show();
  raise();
  place();
  Query->setFocus(Qt::ShortcutFocusReason);
  Query->selectAll();
}

void FindBar::Dismiss() {
  hide();
  if (parentWidget()) parentWidget()->setFocus(Qt::OtherFocusReason);
}

void FindBar::Refresh() {
  const std::string kept = currentID();
  const std::shared_ptr<ws::Diagram> diagram = Diagram ? Diagram() : nullptr;
  const std::vector<DeviceMatch> found =
      diagram ? FindDevices(*diagram, Query->text()) : std::vector<DeviceMatch>{};
  Matches->clear();
  int current = found.empty() ? -1 : 0;
  for (const DeviceMatch& match : found) {
    // List entries never interpret markup: host names and tags come from documents.
    auto* item = new QListWidgetItem(match.Label, Matches);
    item->setData(kIDRole, QString::fromStdString(match.DeviceID));
    if (match.DeviceID == kept) current = Matches->count() - 1;
  }
  Matches->setCurrentRow(current);
  Matches->setVisible(!found.empty());
  if (!found.empty()) {
    const int rows = std::min(Matches->count(), kVisibleRows);
    Matches->setFixedHeight(rows * Matches->sizeHintForRow(0) + 2 * Matches->frameWidth());
  }
  updateCount();
  place();
}

void FindBar::ShowCurrent() {
  const std::string id = currentID();
  if (id.empty() || !OnShowDevice) return;
  if (!OnShowDevice(id)) Refresh();  // the device went since the last search
  updateCount();
}

void FindBar::Step(int delta) {
  const int count = Matches->count();
  if (count == 0) return;
  const int row = Matches->currentRow() < 0 ? 0 : (Matches->currentRow() + delta + count) % count;
  Matches->setCurrentRow(row);
  ShowCurrent();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  if (watched == Query && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int count = Matches->count();
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && count > 0) {
      const int step = key == Qt::Key_Down ? 1 : -1;
      Matches->setCurrentRow(std::clamp(Matches->currentRow() + step, 0, count - 1));
      updateCount();
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

void FindBar::place() {
  QWidget* view = parentWidget();
  if (!view) return;
  QRect area = view->rect();
  if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(view))
    area = scrolled->viewport()->geometry();
  const int width = std::min(kBarWidth, area.width() - 2 * kInset);
  adjustSize();
  setGeometry(area.right() - kInset - width, area.top() + kInset, width, sizeHint().height());
}

void FindBar::updateCount() {
  const int count = Matches->count();
  if (Query->text().trimmed().isEmpty()) {
    Count->clear();
  } else if (count == 0) {
    Count->setText("No matches");
  } else {
    Count->setText(QString("%1 of %2").arg(Matches->currentRow() + 1).arg(count));
  }
}

std::string FindBar::currentID() const {
  const QListWidgetItem* item = Matches->currentItem();
  return item ? item->data(kIDRole).toString().toStdString() : std::string();
}

}  // namespace ws::ui
