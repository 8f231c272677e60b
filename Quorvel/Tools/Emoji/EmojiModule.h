#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

#include <functional>

namespace QuorvelKit {
class EmojiCatalogue;
}

namespace Quorvel {

class LiveStatus;
class UserDefaults;

// The emoji picker: a view with its category and recents in user
// defaults; `catalogue` is asked when the picker is first shown.
ToolModule emojiModule(UserDefaults& defaults, LiveStatus& live,
                       std::function<const QuorvelKit::EmojiCatalogue&()> catalogue);

} // namespace Quorvel
