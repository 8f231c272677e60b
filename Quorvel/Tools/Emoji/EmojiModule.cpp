#include "Quorvel/Tools/Emoji/EmojiModule.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Emoji/EmojiTool.h"

namespace Quorvel {

ToolModule emojiModule(UserDefaults& defaults) {
    ToolModule module;
    module.id = ToolID::emoji;
    module.makeView = [&defaults](QWidget* parent) -> QWidget* {
        return new EmojiTool(defaults, Theme::accent(ToolID::emoji), parent);
    };
    return module;
}

} // namespace Quorvel
