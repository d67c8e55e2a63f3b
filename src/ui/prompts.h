#pragma once

// The modal questions the window and its dialogs ask. They default to the toolkit's dialogs;
// tests answer them.

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class QWidget;

namespace ws::ui {

struct RecoveryDecision;
struct RecoveryEntry;

// A file question's answer. The window tells it all it knows (where the dialog starts, the name
// it offers); an answer may take only as many of the leading arguments as it cares about.
template <class Signature>
class FileAnswer;

template <class R, class... Args>
class FileAnswer<R(Args...)> {
 public:
  FileAnswer() = default;
  FileAnswer(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FileAnswer> &&
                                              !std::is_same_v<std::decay_t<F>, std::nullptr_t>>>
  FileAnswer(F answer) : call_(leading<sizeof...(Args)>(std::move(answer))) {}

  explicit operator bool() const { return static_cast<bool>(call_); }
  R operator()(Args... args) const { return call_(args...); }

 private:
  template <std::size_t N, class F>
  static constexpr bool takes() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
      return std::is_invocable_r_v<R, F&, std::tuple_element_t<I, std::tuple<Args...>>...>;
    }
    (std::make_index_sequence<N>{});
  }
  template <std::size_t N, class F>
  static std::function<R(Args...)> leading(F answer) {
    if constexpr (takes<N, F>()) {
      return [answer = std::move(answer)](Args... args) mutable -> R {
        auto all = std::forward_as_tuple(args...);
        return [&]<std::size_t... I>(std::index_sequence<I...>)->R {
          return answer(std::get<I>(all)...);
        }
        (std::make_index_sequence<N>{});
      };
    } else {
      static_assert(N > 0, "an answer takes the question's leading arguments");
      if constexpr (N > 0) return leading<N - 1>(std::move(answer));
    }
  }

  std::function<R(Args...)> call_;
};

struct Prompts {
  // `folder` is where a file dialog starts; empty for the toolkit's choice.
  FileAnswer<QString(QWidget*, const QString& caption, const QString& filter,
                     const QString& folder)>
      OpenFile;
  // Several files at once.
  FileAnswer<QStringList(QWidget*, const QString& caption, const QString& filter,
                         const QString& folder)>
      OpenFiles;
  // `name` is the file name offered in `folder`; empty for none.
  FileAnswer<QString(QWidget*, const QString& caption, const QString& filter, const QString& folder,
                     const QString& name)>
      SaveFile;
  FileAnswer<QString(QWidget*, const QString& caption, const QString& folder)> OpenFolder;
  std::function<QMessageBox::StandardButton(QWidget*, const QString& title, const QString& text)>
      Question;
  std::function<void(QWidget*, const QString& title, const QString& text)> Warning;
  // A yes-or-no question; true for yes.
  std::function<bool(QWidget*, const QString& title, const QString& text)> Confirm;
  // A message with only an OK button.
  std::function<void(QWidget*, const QString& title, const QString& text)> Inform;
  // "Recover Unsaved Work" at start, about the copies left by runs that ended without saving.
  std::function<RecoveryDecision(QWidget*, const std::vector<RecoveryEntry>&)> Recovery;
};
Prompts DefaultPrompts();

}  // namespace ws::ui
