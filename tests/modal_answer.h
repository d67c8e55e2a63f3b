#pragma once

// Answers the next modal dialog from inside its event loop. A dialog the answer leaves open is
// cancelled, and the answer is dropped unused when the test ends, so a test that expects no
// dialog cannot leave one waiting.

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>
#include <functional>

namespace ws::test {

class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QDialog&)> answer) {
    QTimer::singleShot(0, &guard_, [this, answer] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      ++answered;
      answer(*dialog);
      if (dialog->isVisible()) dialog->reject();
    });
  }
  int answered = 0;

 private:
  QObject guard_;
};

}  // namespace ws::test
