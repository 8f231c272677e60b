#include "Quorvel/Shell/Panel/ToolContent.h"
#include "Quorvel/Design/Widgets/Retire.h"
#include "Quorvel/Foundation/FrameMarks.h"
#include "Quorvel/Shell/NotchState.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

ToolContentHost::ToolContentHost(NotchState& state, const ToolRegistry& tools, QWidget* parent)
    : QWidget(parent), state_(state), tools_(tools) {
    connect(&state_, &NotchState::toolChanged, this, &ToolContentHost::rebuild);
    rebuild();
}

void ToolContentHost::rebuild() {
    const std::string_view raw = QuorvelKit::raw(state_.tool());
    const QString tool = QString::fromLatin1(raw.data(), qsizetype(raw.size()));
    FrameMarks::mark("tool-switch", tool);
    // Hidden at once, so the old view leaves its viewer counts before the
    // new one enters; deleted later, since the switch often comes from
    // inside one of its own events (a tap on a Home card).
    retire(current_);
    current_ = tools_.makeView(state_.tool(), this);
    FrameMarks::markFirstPaint(current_, "tool-frame", tool);
    current_->setGeometry(rect());
    current_->show();
}

void ToolContentHost::resizeEvent(QResizeEvent*) {
    if (current_) current_->setGeometry(rect());
}

} // namespace Quorvel
