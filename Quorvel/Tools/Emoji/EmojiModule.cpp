/*
 * Describes the emoji tool by its id and a view factory; the catalogue is asked for only inside
 * the factory, and `defaults` and `live` must outlive it.
 */
#include "Quorvel/Tools/Emoji/EmojiModule.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Emoji/EmojiTool.h"

namespace Quorvel {

ToolModule emojiModule(UserDefaults& defaults, LiveStatus& live,
                       std::function<const QuorvelKit::EmojiCatalogue&()> catalogue) {
    ToolModule module;
    module.id = ToolID::emoji;
    module.makeView = [&defaults, &live, catalogue = std::move(catalogue)](QWidget* parent) -> QWidget* {
        return new EmojiTool(defaults, catalogue(), live, Theme::accent(ToolID::emoji), parent);
    };
    return module;
}

} // namespace Quorvel
