#include "Quorvel/Tools/Teleprompter/TeleprompterTool.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterEditor.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStage.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"

#include <QPainter>
#include <algorithm>

namespace Quorvel {

TeleprompterTool::TeleprompterTool(TeleprompterStore& store, QColor accent, QWidget* parent)
    : QWidget(parent), store_(store), accent_(accent) {
    enter_.setOnChange([this] { moved(); });
    connect(&store_, &TeleprompterStore::changed, this, [this] { sync(); });
    sync();
    enter_.setValue(1);
    layoutChildren();
}

// The face that leaves may be the one whose button started the change, so
// it goes once the event it is handling is done.
static void retire(QWidget* face) {
    if (!face) return;
    face->hide();
    face->deleteLater();
}

// Every switch between the faces moves with the entrance spring.
void TeleprompterTool::sync() {
    const bool wantEditor = store_.editing();
    const bool first = !editor_ && !stage_;
    QWidget* going = nullptr;
    if (wantEditor && !editor_) {
        going = stage_;
        stage_ = nullptr;
        editor_ = new TeleprompterEditor(store_, accent_, this);
    } else if (!wantEditor && !stage_) {
        going = editor_;
        editor_ = nullptr;
        stage_ = new TeleprompterStage(store_, accent_, this);
    } else {
        return layoutChildren();
    }
    // The face that goes fades out inside the same spring.
    if (going && isVisible()) leaving_.take(going, Motion::kAppear);
    // The keyboard on the face that goes (Present, Edit script) carries on
    // in the new one: to the stage, where Space plays and pauses, or to the
    // script.
    QWidget* focus = window()->focusWidget();
    const bool hadKeyboard = going && focus && (focus == going || going->isAncestorOf(focus));
    retire(going);
    layoutChildren();
    QWidget* face = editor_ ? static_cast<QWidget*>(editor_) : stage_;
    face->show();
    if (hadKeyboard) {
        face->setFocus(Qt::OtherFocusReason);
    }
    if (first) {
        enter_.setValue(1);
    } else {
        enter_.setValue(0);
        enter_.setTarget(1, Motion::kAppear);
    }
    moved();
}

// The entering face is drawn as one picture while it grows or rises into place.
void TeleprompterTool::moved() {
    QWidget* face = editor_ ? static_cast<QWidget*>(editor_) : stage_;
    if (!face) return;
    GrabbedTransition::Frame f;
    if (enter_.isAnimating()) {
        const double t = enter_.value();
        f.opacity = std::clamp(t, 0.0, 1.0);
        if (editor_)
            f.scale = 0.98 + 0.02 * t;
        else
            f.offset = QPointF(0, 14 * (1 - t));
    }
    if (auto* transition = GrabbedTransition::of(face)) transition->setFrame(this, f);
}

void TeleprompterTool::paintEvent(QPaintEvent*) {
    if (!leaving_.isShowing()) return;
    QPainter p(this);
    leaving_.paint(p);
}

void TeleprompterTool::layoutChildren() {
    if (editor_) editor_->setGeometry(rect());
    if (stage_) stage_->setGeometry(rect());
}

void TeleprompterTool::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

} // namespace Quorvel
