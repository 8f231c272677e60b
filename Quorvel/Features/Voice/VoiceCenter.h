#pragma once
// The assistant's controller: it owns what the assistant shows (phase,
// transcript, level, the answer on screen, history) and runs a request from
// its text to an answer on screen: it parses the text, asks the on-device
// model about what the parser did not understand, hands the rest to the
// skills, then shows, speaks, times and dismisses the answer and acts on its
// buttons. Proactive answers wait in a queue while the user's own exchange
// runs.
//
// Everything runs on the main thread; every wait goes through the shared
// clock. Work that outlives a call (a dismissal, the next queued answer, a
// request still waiting on the skills) holds the center weakly.
#include "Quorvel/Features/Voice/VoiceAnswer.h"
#include "Quorvel/Features/Voice/VoiceSeams.h"
#include "Quorvel/Foundation/Clock.h"

#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Base/Motion.h"
#include "QuorvelKit/Voice/VoiceIntent.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

class VoiceSettings;

struct VoiceHistoryItem {
    QUuid id = QUuid::createUuid();
    QString heard; // the trimmed request
    QuorvelKit::VoiceIntent intent;
    QuorvelKit::Date date;
};

// What the center asks of the rest of the application; each may be
// absent, which skips it.
struct VoiceCenterHooks {
    // A card came or went: the notch takes the pointer over it.
    std::function<void()> updateMousePassThrough{};
    std::function<bool()> panelOpen{};
    std::function<void(bool open)> setPanelOpen{};
    // Shows a tool in the panel (and remembers it as the last tool).
    std::function<void(QuorvelKit::ToolID)> showTool{};
    std::function<void(const QString&)> flash{};
    // Escape grabbed system-wide (true) or given back (false).
    std::function<void(bool wanted)> setEscapeKey{};
    std::function<void(const QString&)> copyText{};
    std::function<void(const QUrl&)> openUrl{};
    // The stocks watchlist, passed to the parser.
    std::function<std::vector<std::string>()> watchlist{};
    // The user's calendar as it stands now.
    std::function<QuorvelKit::Calendar()> calendar{};
};

class VoiceCenter : public QObject {
    Q_OBJECT
public:
    using Hooks = VoiceCenterHooks;

    // Springs of the assistant's state changes.
    static constexpr QuorvelKit::Spring kInSpring{0.48, 0.78, 0};
    static constexpr QuorvelKit::Spring kOutSpring{0.42, 0.86, 0};
    static constexpr QuorvelKit::Spring kSharedSpring{0.36, 0.82, 0};

    // Times, in seconds.
    static constexpr double kShortTap = 0.25;     // a release sooner than this with nothing heard is silent
    static constexpr double kPreviousWindow = 90; // how long the last intent serves follow-ups
    static constexpr double kPostpone = 1.5;      // re-test while held, spoken or confirming
    static constexpr double kAfterLeave = 2.5;    // after the pointer leaves the card
    static constexpr double kAfterCopy = 1.5;
    static constexpr double kAfterUndo = 2.0;
    static constexpr double kNextQueued = 0.35; // from one answer's end to the next waiting one
    static constexpr int kHistoryLimit = 20;

    explicit VoiceCenter(VoiceSettings& settings, Hooks hooks = {}, QObject* parent = nullptr);
    ~VoiceCenter() override;

    // The application makes its center before the notch exists and hands it
    // the hooks once the notch is there.
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    VoiceSettings& settings() const { return settings_; }

    // Published state.
    VoicePhase phase() const { return phase_; }
    const QString& transcript() const { return transcript_; }
    float level() const { return level_; }
    const std::optional<VoiceAnswer>& answer() const { return answer_; }
    bool speaking() const { return speaking_; }
    bool undone() const { return undone_; }
    bool confirming() const { return confirming_; }
    bool holding() const { return holding_; }
    const std::vector<VoiceHistoryItem>& history() const { return history_; }
    // The spring the last published change asks the views to animate with.
    QuorvelKit::Spring transitionSpring() const { return transition_; }

    // Collaborators.
    void setListener(std::shared_ptr<SpeechListening> listener) { listener_ = std::move(listener); }
    void setSpeaker(std::shared_ptr<VoiceSpeaking> speaker) { speaker_ = std::move(speaker); }
    void setSkills(std::shared_ptr<VoiceSkillProvider> skills) { skills_ = std::move(skills); }
    void setModel(std::shared_ptr<VoiceModelAnswering> model) { model_ = std::move(model); }
    // Asked before a proactive answer is spoken; true keeps it silent.
    void setProactiveQuiet(std::function<bool()> quiet) { proactiveQuiet_ = std::move(quiet); }
    SpeechListening* listener() const { return listener_.get(); }
    VoiceSpeaking* speaker() const { return speaker_.get(); }
    VoiceSkillProvider* skills() const { return skills_.get(); }
    VoiceModelAnswering* model() const { return model_.get(); }

    struct Previous {
        QuorvelKit::VoiceIntent intent;
        QuorvelKit::Date at;
    };
    const std::optional<Previous>& previous() const { return previous_; }
    const std::deque<VoiceAnswer>& queue() const { return queue_; }
    bool dismissPending() const { return dismissWork_ && dismissWork_->isPending(); }

    // Whatever begins listening calls this: the phase becomes listening, the
    // hold starts now, and `startup` (asynchronous start-up work, if any) is
    // awaited before the listener is stopped.
    void beginListening(std::shared_ptr<SpeechListening> listener, std::optional<QCoro::Task<>> startup = {});
    // The listener's partial text and level while listening.
    void setTranscript(const QString& text);
    void setLevel(float level);
    // The speaker reports each change of its playing state here.
    void setSpeaking(bool speaking);

    // The end of a hold-to-talk: returns at once; the request finishes in a
    // task of its own.
    void release();
    // Runs one request to an answer on screen (or to a silent end).
    QCoro::Task<> handle(QString text);
    void appendHistory(const QString& heard, const QuorvelKit::VoiceIntent& intent);

    // Presentation.
    void present(VoiceAnswer answer);
    bool shouldSpeak(const VoiceAnswer& answer) const;
    void scheduleDismiss(double seconds);
    void setHolding(bool holding);
    void finish();
    // Escape.
    void cancel();
    void perform(const VoiceChip& chip);
    // A tap on the card.
    void openAnswerTool();

    // The answers the center builds itself.
    static VoiceAnswer emptyRequestAnswer();
    static VoiceAnswer unrecognisedAnswer(const QuorvelKit::VoiceIntent& unknown);
    static VoiceAnswer modelAnswer(const QString& text, const QuorvelKit::VoiceIntent& unknown);
    static VoiceAnswer noSkillsAnswer(const QuorvelKit::VoiceIntent& intent);

    // Link chips open web addresses only.
    static bool isOpenableLink(const QUrl& url);

Q_SIGNALS:
    void phaseChanged(Quorvel::VoicePhase phase);
    void transcriptChanged();
    void levelChanged();
    void answerChanged();
    void speakingChanged(bool speaking);
    void undoneChanged(bool undone);
    void confirmingChanged(bool confirming);
    void holdingChanged(bool holding);
    void historyChanged();

private:
    static QCoro::Task<> finishRelease(QPointer<VoiceCenter> self, bool shortTap);
    static QCoro::Task<> run(QPointer<VoiceCenter> self, QString text);
    static QCoro::Task<> runConfirm(QPointer<VoiceCenter> self, VoiceConfirmAction action);

    void setPhase(VoicePhase phase);
    void setAnswer(std::optional<VoiceAnswer> answer);
    void setUndone(bool undone);
    void setConfirming(bool confirming);
    void updateEscapeKey();
    QuorvelKit::Calendar calendar() const;

    VoiceSettings& settings_;
    Hooks hooks_;

    VoicePhase phase_ = VoicePhase::idle;
    QString transcript_;
    float level_ = 0;
    std::optional<VoiceAnswer> answer_;
    bool speaking_ = false;
    bool undone_ = false;
    bool confirming_ = false;
    bool holding_ = false;
    std::vector<VoiceHistoryItem> history_;
    QuorvelKit::Spring transition_ = kSharedSpring;

    std::shared_ptr<SpeechListening> listener_;
    std::shared_ptr<VoiceSpeaking> speaker_;
    std::shared_ptr<VoiceSkillProvider> skills_;
    std::shared_ptr<VoiceModelAnswering> model_;
    std::function<bool()> proactiveQuiet_;
    std::optional<Previous> previous_;
    std::deque<VoiceAnswer> queue_;
    WorkHandle dismissWork_;
    std::optional<QCoro::Task<>> listenTask_;
    double listenStarted_ = -1e18; // clock uptime; the distant past
};

} // namespace Quorvel
