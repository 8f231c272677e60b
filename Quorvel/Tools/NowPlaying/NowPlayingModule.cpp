/*
 * Builds the record through which the shell reaches this tool, with closures that create its views
 * and pass launch and visibility on to the playing service.
 */
#include "Quorvel/Tools/NowPlaying/NowPlayingModule.h"

#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingCard.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingTool.h"

namespace Quorvel {

ToolModule nowPlayingModule(NowPlayingService& np, LyricsService& lyrics) {
    ToolModule module;
    module.id = QuorvelKit::ToolID::nowPlaying;
    // The closures hold references, so both services must outlive the record.
    module.makeView = [&np, &lyrics](QWidget* parent) -> QWidget* {
        return new NowPlayingTool(np, lyrics, Theme::accent(ToolID::nowPlaying), parent);
    };
    ToolModule::HomeCard card;
    card.widget = QuorvelKit::HomeWidget::nowPlaying;
    card.make = [&np](QWidget* parent) -> QWidget* { return new NowPlayingCard(np, parent); };
    // The card counts into the same viewer count as module.viewers, so either one on screen keeps
    // the position readings going.
    card.appear = [&np] { np.watchers().appear(); };
    card.disappear = [&np] { np.watchers().disappear(); };
    module.homeCard = std::move(card);
    module.launch = [&np] { np.start(); };
    module.viewers = &np.watchers();
    return module;
}

} // namespace Quorvel
