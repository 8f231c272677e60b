#include "Quorvel/Shell/Panel/ToolContent.h"
#include "Quorvel/Shell/NotchState.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

ToolContentHost::ToolContentHost(NotchState& state, const ToolRegistry& tools, QWidget* parent)
    : QWidget(parent), state_(state), tools_(tools) {
    connect(&state_, &NotchState::toolChanged, this, &ToolContentHost::rebuild);
    rebuild();
}

void ToolContentHost::rebuild() {
    if (current_) {
        // Hidden first, so the old view leaves its viewer counts before the
        // new one enters.
        current_->hide();
        delete current_;
    }
    current_ = tools_.makeView(state_.tool(), this);
    current_->setGeometry(rect());
    current_->show();
}

void ToolContentHost::resizeEvent(QResizeEvent*) {
    if (current_) current_->setGeometry(rect());
}

} // namespace Quorvel
