#pragma once
// The teleprompter in the open panel: the editor while the store is
// editing, else the stage. The editor comes in growing from 0.98 of its size
// while it fades in, the stage slides up 14 points into place while it
// fades in, and the face that goes fades out; the views keep no state of
// their own.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"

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
    // The entering face's motion as drawn now (0 just switched … 1 in place).
    double enterProgress() const { return enter_.value(); }
    bool isSwitching() const { return enter_.isAnimating() || leaving_.isAnimating(); }
    // The picture of the face that went, while it fades out.
    const LeavingPicture& leavingFace() const { return leaving_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void sync();
    void layoutChildren();

    TeleprompterStore& store_;
    QColor accent_;
    TeleprompterEditor* editor_ = nullptr;
    TeleprompterStage* stage_ = nullptr;
    SpringValue enter_{1};
    LeavingPicture leaving_{[this](const QRect& r) { update(r); }};
    void moved();
};

} // namespace Quorvel
