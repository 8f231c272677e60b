/*
 * Builds the note tool's module record; its view factory captures the file, defaults and live
 * status by reference, so they must outlive it.
 */
#include "Quorvel/Tools/Notes/NotesModule.h"
#include "Quorvel/Tools/Notes/QuickNoteTool.h"

namespace Quorvel {

ToolModule notesModule(QuickNoteFile& file, UserDefaults& defaults, LiveStatus& live) {
    ToolModule module;
    module.id = QuorvelKit::ToolID::quickNote;
    module.makeView = [&file, &defaults, &live](QWidget* parent) -> QWidget* {
        return new QuickNoteTool(file, defaults, live, parent);
    };
    return module;
}

} // namespace Quorvel
