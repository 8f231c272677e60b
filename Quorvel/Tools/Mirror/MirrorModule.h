#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

#include <functional>
#include <memory>

namespace Quorvel {

class CameraBackend;
class UserDefaults;

// Mirror: a view that owns its camera; the ring light lives in user
// defaults. `makeCamera` gives each new view a camera backend of its own.
ToolModule mirrorModule(UserDefaults& defaults, std::function<std::unique_ptr<CameraBackend>()> makeCamera);

} // namespace Quorvel
