#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class LiveStatus;
class QuickNoteFile;
class UserDefaults;

// The Quick Note tool.
ToolModule notesModule(QuickNoteFile& file, UserDefaults& defaults, LiveStatus& live);

} // namespace Quorvel
