#pragma once

#include <string>
#include <string_view>

#include "model/error.h"

namespace ws {

// The PNG bytes of a built-in device icon. Takes "device_icons/router.png" or a bare
// "router.png"; white space around the path is ignored.
Result<std::string> ReadIcon(std::string_view path);

}  // namespace ws
