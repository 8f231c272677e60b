/*
 * Drives one exchange through the phases idle, listening, thinking and answer. A transcript from
 * release or a text given to handle ends up in run, which closes the exchange with finish or shows
 * a result through present; present arms a timer that leads back to finish. The coroutines are
 * static and hold the center through a QPointer, which they test again after a wait before
 * touching it. transition_ is set before the phase or answer changes, so a slot that reads it on
 * the signal gets the matching spring.
 */
#include "Quorvel/Features/Voice/VoiceCenter.h"

#include "Quorvel/Features/Voice/VoiceSettings.h"
#include "Quorvel/Foundation/UserCalendar.h"

#include "QuorvelKit/Voice/VoiceParser.h"

#include <algorithm>
#include <utility>

namespace Quorvel {

using QuorvelKit::VoiceIntent;
using QuorvelKit::VoiceIntentKind;

VoiceCenter::VoiceCenter(VoiceSettings& settings, Hooks hooks, QObject* parent)
    : QObject(parent), settings_(settings), hooks_(std::move(hooks)) {}

VoiceCenter::~VoiceCenter() {
    if (dismissWork_) dismissWork_->cancel();
}

// MARK: - Published state

void VoiceCenter::setPhase(VoicePhase phase) {
    // The new phase is stored before the signal, so slots read the current value. The Escape key
    // is refreshed even when the phase stays the same, because present can replace one answer with
    // another from a different source.
    const bool changed = phase_ != phase;
    phase_ = phase;
    if (changed) Q_EMIT phaseChanged(phase);
    updateEscapeKey();
}

// Emits without comparing. The Escape rule reads answer_ too, but is not refreshed here: present
// and finish both follow with setPhase, which does it.
void VoiceCenter::setAnswer(std::optional<VoiceAnswer> answer) {
    answer_ = std::move(answer);
    Q_EMIT answerChanged();
}

void VoiceCenter::setTranscript(const QString& text) {
    if (transcript_ == text) return;
    transcript_ = text;
    Q_EMIT transcriptChanged();
}

void VoiceCenter::setLevel(float level) {
    if (level_ == level) return;
    level_ = level;
    Q_EMIT levelChanged();
}

void VoiceCenter::setSpeaking(bool speaking) {
    const bool changed = speaking_ != speaking;
    speaking_ = speaking;
    if (changed) Q_EMIT speakingChanged(speaking);
    updateEscapeKey();
}

void VoiceCenter::setUndone(bool undone) {
    if (undone_ == undone) return;
    undone_ = undone;
    Q_EMIT undoneChanged(undone);
}

void VoiceCenter::setConfirming(bool confirming) {
    if (confirming_ == confirming) return;
    confirming_ = confirming;
    Q_EMIT confirmingChanged(confirming);
}

QuorvelKit::Calendar VoiceCenter::calendar() const {
    return hooks_.calendar ? hooks_.calendar() : currentCalendar();
}

// MARK: - Listening and requests

void VoiceCenter::beginListening(std::shared_ptr<SpeechListening> listener,
                                 std::optional<QCoro::Task<>> startup) {
    listener_ = std::move(listener);
    listenTask_ = std::move(startup);
    // Must come from the same clock reading that release subtracts it from to measure the hold.
    listenStarted_ = Clock::shared().uptime();
    transition_ = kSharedSpring;
    setPhase(VoicePhase::listening);
}

void VoiceCenter::release() {
    // Only a listening center can be released, so a second release for the same hold does nothing.
    if (phase_ != VoicePhase::listening) return;
    const double held = Clock::shared().uptime() - listenStarted_;
    transition_ = kSharedSpring;
    setPhase(VoicePhase::thinking);
    setLevel(0);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. A hold of 0.2 s counts as a short tap, one of 0.25 s does not.
    finishRelease(QPointer<VoiceCenter>(this), held < kShortTap);
}

QCoro::Task<> VoiceCenter::finishRelease(QPointer<VoiceCenter> self, bool shortTap) {
    if (!self) co_return;
    if (self->listenTask_) {
        // Moved out and cleared before the wait, so the reset cannot wipe a startup that a later
        // beginListening stores meanwhile, and none is awaited twice.
        QCoro::Task<> startup = std::move(*self->listenTask_);
        self->listenTask_.reset();
        co_await startup;
        if (!self) co_return;
    }
    QString text;
    // The local shared_ptr keeps the listener alive while stop is pending, even if setListener
    // replaces it.
    if (std::shared_ptr<SpeechListening> listener = self->listener_) {
        text = co_await listener->stop();
        if (!self) co_return;
    }
    // What the listener last reported stands in for a final text it lost.
    if (text.isEmpty()) text = self->transcript_;
    if (shortTap && text.isEmpty()) {
        self->finish();
        co_return;
    }
    co_await run(self, text);
}

QCoro::Task<> VoiceCenter::handle(QString text) {
    return run(QPointer<VoiceCenter>(this), std::move(text));
}

QCoro::Task<> VoiceCenter::run(QPointer<VoiceCenter> self, QString text) {
    if (!self) co_return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        self->present(emptyRequestAnswer());
        co_return;
    }
    // A request from release is already thinking, while one through handle may start from idle.
    // During an answer the phase is left alone.
    if (self->phase_ == VoicePhase::idle) {
        self->transition_ = kSharedSpring;
        self->setPhase(VoicePhase::thinking);
    }
    self->setTranscript(trimmed);

    const QuorvelKit::Date now = Clock::shared().now();
    QuorvelKit::VoiceParseContext context{
        now, self->calendar(), self->hooks_.watchlist ? self->hooks_.watchlist() : std::vector<std::string>{},
        std::nullopt};
    // The last intent is offered for follow-ups while it is under 90 s old: at 89 s it is passed
    // to the parser, at 90 s it is not.
    if (self->previous_ && now.secondsSince(self->previous_->at) < kPreviousWindow)
        context.previous = self->previous_->intent;
    VoiceIntent intent = QuorvelKit::VoiceParser::parse(trimmed.toStdString(), context);

    bool rewritten = false;
    // The model is asked only about what the parser gave up on. It can return an intent, which
    // continues below as if parsed, or a text of its own, which is shown directly. With neither,
    // the intent is still unknown and ends in unrecognisedAnswer.
    if (intent.type == VoiceIntent::Case::unknown && self->model_ && self->model_->isAvailable()) {
        const VoiceIntent unknown = intent;
        std::shared_ptr<VoiceModelAnswering> model = self->model_;
        const VoiceModelResult result = co_await model->answer(QString::fromStdString(unknown.text));
        if (!self) co_return;
        if (const auto* rewrite = std::get_if<VoiceIntent>(&result.value)) {
            intent = *rewrite;
            rewritten = true;
        } else if (const auto* own = std::get_if<QString>(&result.value)) {
            // Recorded under the unknown intent, and previous_ is left alone, so a follow-up still
            // refers to the last intent the skills answered.
            self->appendHistory(trimmed, unknown);
            self->present(modelAnswer(*own, unknown));
            co_return;
        }
    }
    // Cancel said outright ends the exchange; a cancel the model made of a
    // request goes to the skills like any other intent.
    if (!rewritten && intent.type == VoiceIntent::Case::cancel) {
        self->finish();
        co_return;
    }
    // Also reached when the model's rewrite is itself unknown.
    if (intent.type == VoiceIntent::Case::unknown) {
        self->appendHistory(trimmed, intent);
        self->present(unrecognisedAnswer(intent));
        co_return;
    }
    if (std::shared_ptr<VoiceSkillProvider> skills = self->skills_) {
        VoiceAnswer answer = co_await skills->answer(intent, trimmed);
        if (!self) co_return;
        self->appendHistory(trimmed, intent);
        // Confirm and control do not replace previous_, so the intent before them stays available
        // for a follow-up. The time is taken after the skills reply, which starts the 90 s at the
        // answer and not at the request.
        const VoiceIntentKind kind = intent.kind();
        if (kind != VoiceIntentKind::confirm && kind != VoiceIntentKind::control)
            self->previous_ = Previous{intent, Clock::shared().now()};
        self->present(std::move(answer));
        co_return;
    }
    // Without skills the request enters neither the history nor previous_.
    self->present(noSkillsAnswer(intent));
}

void VoiceCenter::appendHistory(const QString& heard, const VoiceIntent& intent) {
    // Newest first, so resize drops the oldest: a 21st item pushes out the first. With history
    // switched off, the next request also clears what was kept earlier.
    if (settings_.history()) {
        history_.insert(history_.begin(),
                        VoiceHistoryItem{QUuid::createUuid(), heard, intent, Clock::shared().now()});
        if (history_.size() > std::size_t(kHistoryLimit)) history_.resize(std::size_t(kHistoryLimit));
    } else {
        history_.clear();
    }
    Q_EMIT historyChanged();
}

// MARK: - Presentation

void VoiceCenter::present(VoiceAnswer answer) {
    // An answer to the user is shown at once, whatever the phase. A proactive one is queued while
    // the user listens, waits or reads their own answer, but replaces another proactive answer
    // straight away.
    if (!answer.source.isUser()) {
        const bool userBusy = phase_ == VoicePhase::listening || phase_ == VoicePhase::thinking ||
                              (phase_ == VoicePhase::answer && answer_ && answer_->source.isUser());
        if (userBusy) {
            queue_.push_back(std::move(answer));
            return;
        }
    }
    // The old card's timer has to go first, or it could dismiss the new answer early. The undone
    // and confirming flags belong to the old card as well.
    if (dismissWork_) dismissWork_->cancel();
    dismissWork_.reset();
    setUndone(false);
    setConfirming(false);
    // Everything still needed from the answer is read here, before it is moved into answer_.
    const double seconds = answer.seconds;
    const bool speak = shouldSpeak(answer);
    const QString speech = answer.speech();
    transition_ = kInSpring;
    // The answer goes in before the phase, so slots of phaseChanged find it and the Escape rule
    // sees its source. scheduleDismiss must come after both, since it does nothing outside the
    // answer phase.
    setAnswer(std::move(answer));
    setPhase(VoicePhase::answer);
    if (hooks_.updateMousePassThrough) hooks_.updateMousePassThrough();
    if (speak && speaker_) speaker_->speak(speech);
    scheduleDismiss(seconds);
}

bool VoiceCenter::shouldSpeak(const VoiceAnswer& answer) const {
    if (!settings_.speak()) return false;
    if (answer.speech().isEmpty()) return false;
    if (!speaker_) return false;
    if (answer.source.isUser()) return true;
    // The quiet check applies to proactive answers alone; when none is installed they are spoken.
    return !(proactiveQuiet_ && proactiveQuiet_());
}

// Replaces any pending timer. When the time is up and the card is still held, spoken or
// confirming, it tests again every 1.5 s: a 3 s answer whose speech lasts 4 s is postponed at 3
// and finishes at 4.5.
void VoiceCenter::scheduleDismiss(double seconds) {
    if (phase_ != VoicePhase::answer) return;
    if (dismissWork_) dismissWork_->cancel();
    QPointer<VoiceCenter> self(this);
    dismissWork_ = MainQueue::after(seconds, [self] {
        if (!self) return;
        if (self->holding_ || self->speaking_ || self->confirming_)
            self->scheduleDismiss(kPostpone);
        else
            self->finish();
    });
}

void VoiceCenter::setHolding(bool holding) {
    if (holding_ != holding) {
        holding_ = holding;
        Q_EMIT holdingChanged(holding);
    }
    // Runs even if the flag did not change, and can shorten a stay: a 12 s card left at second 2
    // is due at 4.5. Outside the answer phase it has no effect.
    if (!holding) scheduleDismiss(kAfterLeave);
}

void VoiceCenter::finish() {
    if (dismissWork_) dismissWork_->cancel();
    dismissWork_.reset();
    // Tested before setPhase below, which would hide that an answer or a thinking phase was
    // running.
    if ((phase_ == VoicePhase::answer || phase_ == VoicePhase::thinking) && speaker_) speaker_->stop();
    transition_ = kOutSpring;
    if (answer_) setAnswer(std::nullopt);
    setPhase(VoicePhase::idle);
    setTranscript(QString());
    setLevel(0);
    if (hooks_.updateMousePassThrough) hooks_.updateMousePassThrough();
    // Takes one queued answer per finish; the others wait until a later finish. It leaves the
    // queue now, before the delay.
    if (!queue_.empty()) {
        VoiceAnswer next = std::move(queue_.front());
        queue_.pop_front();
        QPointer<VoiceCenter> self(this);
        // A new exchange that began meanwhile drops it.
        MainQueue::after(kNextQueued, [self, next = std::move(next)]() mutable {
            if (self && self->phase_ == VoicePhase::idle) self->present(std::move(next));
        });
    }
}

void VoiceCenter::cancel() {
    if (listener_) listener_->cancel();
    // finish stops the speaker only from the answer or thinking phase; this covers the others.
    if (speaker_) speaker_->stop();
    finish();
}

// Escape is wanted while the user's request runs and while their answer is spoken, not for a
// spoken proactive answer. The hook is called on each refresh, so it can receive the same value
// several times in a row.
void VoiceCenter::updateEscapeKey() {
    const bool wanted = phase_ == VoicePhase::listening || phase_ == VoicePhase::thinking ||
                        (speaking_ && answer_ && answer_->source.isUser());
    if (hooks_.setEscapeKey) hooks_.setEscapeKey(wanted);
}

// Needs a host as well as a web scheme, so file and mailto addresses are refused.
bool VoiceCenter::isOpenableLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

void VoiceCenter::perform(const VoiceChip& chip) {
    if (!answer_) return;
    switch (chip.kind) {
    case VoiceChip::Kind::open: {
        finish();
        if (hooks_.showTool) hooks_.showTool(chip.opens());
        if (hooks_.setPanelOpen && !(hooks_.panelOpen && hooks_.panelOpen())) hooks_.setPanelOpen(true);
        return;
    }
    case VoiceChip::Kind::confirm: {
        if (!answer_->confirm || confirming_) return;
        // Set before the task starts: if the action completes without waiting, runConfirm clears
        // the flag before it returns. While set, it blocks a second tap and postpones the
        // dismissal.
        setConfirming(true);
        runConfirm(QPointer<VoiceCenter>(this), answer_->confirm);
        return;
    }
    case VoiceChip::Kind::copy:
        if (hooks_.copyText) hooks_.copyText(chip.text);
        if (hooks_.flash) hooks_.flash(QStringLiteral("Copied"));
        scheduleDismiss(kAfterCopy);
        return;
    case VoiceChip::Kind::link:
        // An address from a calendar invite or a reply is outside input:
        // only web pages are handed to the desktop.
        if (isOpenableLink(chip.url) && hooks_.openUrl) hooks_.openUrl(chip.url);
        finish();
        return;
    case VoiceChip::Kind::undo: {
        if (!answer_->undo || undone_) return;
        // Called through a copy, because the undo may end the exchange and destroy answer_ along
        // with the function being run.
        const std::function<void()> undo = answer_->undo;
        undo();
        if (!answer_) return; // the undo ended the exchange itself
        transition_ = kSharedSpring;
        setUndone(true);
        if (speaker_) speaker_->stop();
        scheduleDismiss(kAfterUndo);
        return;
    }
    case VoiceChip::Kind::cancel:
        finish();
        return;
    }
}

QCoro::Task<> VoiceCenter::runConfirm(QPointer<VoiceCenter> self, VoiceConfirmAction action) {
    VoiceAnswer next = co_await action();
    if (!self) co_return;
    // Cleared here as well as in present, which returns before its own reset when it queues the
    // next answer.
    self->setConfirming(false);
    self->present(std::move(next));
}

void VoiceCenter::openAnswerTool() {
    // Takes the route of an open chip, so a tap also closes the card and opens the panel.
    if (answer_ && answer_->tool) perform(VoiceChip::open(*answer_->tool));
}

// MARK: - The center's own answers

VoiceAnswer VoiceCenter::emptyRequestAnswer() {
    return VoiceAnswer(QStringLiteral("I didn't hear anything."), {.spoken = QString(), .seconds = 3});
}

VoiceAnswer VoiceCenter::unrecognisedAnswer(const VoiceIntent& unknown) {
    return VoiceAnswer(
        QStringLiteral("Sorry, I didn't catch that."),
        {.intent = unknown,
         .detail = QStringLiteral("Try \u201cHow much did I make today?\u201d or \u201cStart a 25 "
                                  "minute focus.\u201d"),
         .chips = {VoiceChip::cancel()},
         .seconds = 6});
}

VoiceAnswer VoiceCenter::modelAnswer(const QString& text, const VoiceIntent& unknown) {
    // Stays longest of the center's own answers, 12 s against 3, 6 and 8.
    return VoiceAnswer(text, {.intent = unknown, .seconds = 12});
}

VoiceAnswer VoiceCenter::noSkillsAnswer(const VoiceIntent& intent) {
    return VoiceAnswer(QStringLiteral("That's not wired up yet."),
                       {.intent = intent, .spoken = QString(), .tone = VoiceTone::warning, .seconds = 8});
}

} // namespace Quorvel
