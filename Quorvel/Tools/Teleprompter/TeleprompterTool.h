#pragma once
// The teleprompter in the open panel: the editor while the store is
// editing, else the stage. The stage slides up 14 points into place as it
// comes in; the views keep no state of their own.
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QWidget>

namespace Quorvel {

class TeleprompterEditor;
class TeleprompterStage;
class TeleprompterStore;

class TeleprompterTool : public QWidget {
public:
    TeleprompterTool(TeleprompterStore& store, QColor accent, QWidget* parent = nullptr);

    TeleprompterEditor* editor() const { return editor_; }
    TeleprompterStage* stage() const { return stage_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void sync();
    void layoutChildren();

    TeleprompterStore& store_;
    QColor accent_;
    TeleprompterEditor* editor_ = nullptr;
    TeleprompterStage* stage_ = nullptr;
    SpringValue enter_{1};
};

} // namespace Quorvel
