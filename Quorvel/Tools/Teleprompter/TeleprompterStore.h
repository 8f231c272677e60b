#pragma once
// The teleprompter's one store: the script, the speed and the text size
// (kept in user defaults), whether the editor or the stage is shown, and
// the run. The position is a function of the clock: the store keeps where
// the run started and when, publishes only at play, pause, restart, the
// end, speed changes and edits, and the stage asks for the offset at the
// time of each frame it draws. One one-shot timer ends the run.
#include "QuorvelKit/Teleprompter/TeleprompterScroll.h"
#include "Quorvel/Foundation/Clock.h"

#include <QObject>
#include <QString>

namespace Quorvel {

class UserDefaults;

class TeleprompterStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kScriptKey = "teleprompter.script";
    static constexpr const char* kSpeedKey = "teleprompter.speed";
    static constexpr const char* kFontSizeKey = "teleprompter.fontSize";

    // Reads the three keys now; the editor is shown when there is no script.
    TeleprompterStore(UserDefaults& defaults, Clock& clock, QObject* parent = nullptr);
    ~TeleprompterStore() override;
    // The store of the process, over the standard defaults and clock.

    const QString& script() const { return script_; }
    void setScript(const QString& script);
    double speed() const { return run_.speed; }
    void setSpeed(double speed);
    // As stored; the stage lays out at layoutFontSize().
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    double layoutFontSize() const { return QuorvelKit::TeleprompterScroll::layoutFontSize(fontSize_); }

    bool editing() const { return editing_; }
    bool playing() const { return run_.playing; }
    double baseOffset() const { return run_.baseOffset; }
    double contentHeight() const { return run_.contentHeight; }
    double viewportHeight() const { return run_.viewportHeight; }
    const QuorvelKit::TeleprompterScroll::Run& run() const { return run_; }

    QuorvelKit::Date now() const { return clock_.now(); }
    double offset(QuorvelKit::Date t) const;
    double progress(QuorvelKit::Date t) const;
    double offsetNow() const { return offset(now()); }

    std::size_t wordCount() const { return words_; }
    QString speedLabel() const;
    QString estimateText() const;

    void play();
    void pause();
    void togglePlay();
    void restart();
    void editScript();
    void stepSpeed(double delta);
    void stepFontSize(double delta);

    // From the stage.
    void setViewportHeight(double height);
    void setContentHeight(double height);

    bool endTimerPending() const { return endTimer_ && endTimer_->isPending(); }

Q_SIGNALS:
    // Any published field changed (script, speed, size, editing, playing,
    // base offset).
    void changed();

private:
    void rebase();
    void scheduleEnd();
    void finish();
    void cancelEnd();

    UserDefaults& defaults_;
    Clock& clock_;
    QString script_;
    std::size_t words_ = 0;
    double fontSize_;
    bool editing_;
    QuorvelKit::TeleprompterScroll::Run run_;
    WorkHandle endTimer_;
};

} // namespace Quorvel
