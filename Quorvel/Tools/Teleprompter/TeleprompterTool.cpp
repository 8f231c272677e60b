#include "Quorvel/Tools/Teleprompter/TeleprompterTool.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterEditor.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStage.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"

namespace Quorvel {

TeleprompterTool::TeleprompterTool(TeleprompterStore& store, QColor accent, QWidget* parent)
    : QWidget(parent), store_(store), accent_(accent) {
    enter_.setOnChange([this] { layoutChildren(); });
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

void TeleprompterTool::sync() {
    const bool wantEditor = store_.editing();
    if (wantEditor && !editor_) {
        retire(stage_);
        stage_ = nullptr;
        editor_ = new TeleprompterEditor(store_, accent_, this);
        editor_->show();
        enter_.setValue(1);
    } else if (!wantEditor && !stage_) {
        retire(editor_);
        editor_ = nullptr;
        stage_ = new TeleprompterStage(store_, accent_, this);
        stage_->show();
        enter_.setValue(0);
        enter_.setTarget(1, Motion::appear);
    }
    layoutChildren();
}

void TeleprompterTool::layoutChildren() {
    if (editor_) editor_->setGeometry(rect());
    if (stage_) stage_->setGeometry(rect().translated(0, int(std::round(14 * (1 - enter_.value())))));
}

void TeleprompterTool::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

} // namespace Quorvel
