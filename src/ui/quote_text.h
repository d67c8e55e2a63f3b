#pragma once

// How the dialogs' messages show a text the user typed.

#include <string>
#include <string_view>

namespace ws::ui {

// The text in double quotes with backslash escapes: quotes and backslashes escaped, control and
// other unprintable characters as \n, \t, \xNN, \uNNNN or \UNNNNNNNN.
std::string quoteText(std::string_view text);

}  // namespace ws::ui
