/*
 * Keeps the notch's state in plain members and tells the views of each change by signal. A setter
 * handed the value it already holds emits nothing, so writing it back from a slot starts no loop.
 * The member is stored before the signal goes out, so a slot reads the new value.
 */
#include "Quorvel/Shell/NotchState.h"
#include "Quorvel/Settings/AppSettings.h"

namespace Quorvel {

NotchState::NotchState(AppSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings), tool_(settings.lastTool()) {}

void NotchState::setOpen(bool open) {
    if (open_ == open) return;
    open_ = open;
    Q_EMIT openChanged(open);
}

void NotchState::setPinned(bool pinned) {
    if (pinned_ == pinned) return;
    pinned_ = pinned;
    Q_EMIT pinnedChanged(pinned);
}

void NotchState::setTool(QuorvelKit::ToolID tool) {
    const bool changed = tool_ != tool;
    tool_ = tool;
    if (changed) Q_EMIT toolChanged(tool);
    settings_.setLastTool(tool);
}

// Both sizes and the hardware flag share one signal without arguments; slots read the values back.
void NotchState::setClosed(QuorvelKit::Size size) {
    if (closed_ == size) return;
    closed_ = size;
    Q_EMIT sizesChanged();
}

void NotchState::setPanel(QuorvelKit::Size size) {
    if (panel_ == size) return;
    panel_ = size;
    Q_EMIT sizesChanged();
}

void NotchState::setHardware(bool hardware) {
    if (hardware_ == hardware) return;
    hardware_ = hardware;
    Q_EMIT sizesChanged();
}

void NotchState::setHovering(bool hovering) {
    if (hovering_ == hovering) return;
    hovering_ = hovering;
    Q_EMIT hoveringChanged(hovering);
}

} // namespace Quorvel
