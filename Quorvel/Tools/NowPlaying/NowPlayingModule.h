#pragma once
// The Now Playing tool's record: its view, Home's music card, the launch
// step that starts following the players, and its viewer count (the tool
// on screen makes the service read the moving position).
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class LyricsService;
class NowPlayingService;

ToolModule nowPlayingModule(NowPlayingService& np, LyricsService& lyrics);

} // namespace Quorvel
