/*
 * Turns commands from the editor and the stage into changes to one run record, from which the
 * scroll position at any moment is computed. Travel up to now is folded into the base offset
 * before anything that would alter it takes effect, so the text carries on from where it stands.
 * The end timer is armed again from the current moment whenever the speed or the content height
 * changes mid-run. Published changes are signalled last, once the state and the timer agree.
 */
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"
#include "Quorvel/Foundation/UserDefaults.h"

#include <QPointer>

namespace Quorvel {

namespace T = QuorvelKit::TeleprompterScroll;

TeleprompterStore::TeleprompterStore(UserDefaults& defaults, Clock& clock, QObject* parent)
    : QObject(parent), defaults_(defaults), clock_(clock) {
    // A missing key and a stored empty script are treated alike: both open the editor.
    script_ = defaults_.stringValue(kScriptKey).value_or(QString());
    words_ = T::wordCount(script_.toStdString());
    run_.speed = T::readSpeed(defaults_.doubleValue(kSpeedKey));
    fontSize_ = T::readFontSize(defaults_.doubleValue(kFontSizeKey));
    editing_ = script_.isEmpty();
    run_.playStart = clock_.now();
}

TeleprompterStore::~TeleprompterStore() {
    cancelEnd();
}

void TeleprompterStore::setScript(const QString& script) {
    if (script == script_) return;
    script_ = script;
    words_ = T::wordCount(script_.toStdString());
    defaults_.set(kScriptKey, script_);
    Q_EMIT changed();
}

void TeleprompterStore::setSpeed(double speed) {
    // The distance covered so far is banked at the old speed before the new one is stored.
    rebase();
    run_.speed = speed;
    defaults_.set(kSpeedKey, speed);
    scheduleEnd();
    Q_EMIT changed();
}

void TeleprompterStore::setFontSize(double size) {
    fontSize_ = size;
    defaults_.set(kFontSizeKey, size);
    Q_EMIT changed();
}

double TeleprompterStore::offset(QuorvelKit::Date t) const {
    return T::offsetAt(run_, t);
}

double TeleprompterStore::progress(QuorvelKit::Date t) const {
    return T::progressAt(run_, t);
}

QString TeleprompterStore::speedLabel() const {
    return QString::fromStdString(T::speedLabel(run_.speed));
}

QString TeleprompterStore::estimateText() const {
    return QString::fromStdString(T::estimateText(words_, run_.speed));
}

void TeleprompterStore::rebase() {
    if (!run_.playing) return;
    const auto t = clock_.now();
    run_.baseOffset = T::offsetAt(run_, t);
    run_.playStart = t;
}

void TeleprompterStore::cancelEnd() {
    if (endTimer_) endTimer_->cancel();
    endTimer_.reset();
}

void TeleprompterStore::scheduleEnd() {
    cancelEnd();
    if (!run_.playing || !(run_.contentHeight > 0)) return;
    // The interval is counted from now, so the run must start from now as well.
    rebase();
    QPointer<TeleprompterStore> self(this);
    endTimer_ = clock_.after(T::endInterval(run_), [self] {
        if (self) self->finish();
    });
}

void TeleprompterStore::finish() {
    // Lands exactly on the end offset, however late the timer fires, so the next play() recognises
    // a finished run and begins again from the top.
    run_.baseOffset = T::endOffset(run_);
    run_.playing = false;
    endTimer_.reset();
    Q_EMIT changed();
}

void TeleprompterStore::play() {
    // Without words nothing changes and nothing is published, so the editor stays open.
    if (words_ == 0) return;
    editing_ = false;
    if (run_.contentHeight > T::kReadingLine * run_.viewportHeight && run_.baseOffset >= T::endOffset(run_))
        run_.baseOffset = 0;
    run_.playStart = clock_.now();
    run_.playing = true;
    scheduleEnd();
    Q_EMIT changed();
}

void TeleprompterStore::pause() {
    if (!run_.playing) return;
    // The offset is read while the run still counts as playing, then frozen as the base.
    run_.baseOffset = T::offsetAt(run_, clock_.now());
    run_.playing = false;
    cancelEnd();
    Q_EMIT changed();
}

void TeleprompterStore::togglePlay() {
    if (run_.playing)
        pause();
    else
        play();
}

void TeleprompterStore::restart() {
    // Both fields are reset before scheduleEnd(), whose own rebase would otherwise bring the old
    // position back. A paused run stays paused, at the top.
    run_.baseOffset = 0;
    run_.playStart = clock_.now();
    if (run_.playing) scheduleEnd();
    Q_EMIT changed();
}

void TeleprompterStore::editScript() {
    // When a run was playing this publishes twice: first paused with the stage still current, then
    // editing.
    pause();
    if (editing_) return;
    editing_ = true;
    Q_EMIT changed();
}

void TeleprompterStore::stepSpeed(double delta) {
    setSpeed(T::steppedSpeed(run_.speed, delta));
}

void TeleprompterStore::stepFontSize(double delta) {
    setFontSize(T::steppedFontSize(fontSize_, delta));
}

void TeleprompterStore::setViewportHeight(double height) {
    run_.viewportHeight = height;
}

void TeleprompterStore::setContentHeight(double height) {
    const double old = run_.contentHeight;
    run_.contentHeight = height;
    // A different height moves the end, so the timer is armed again; reporting the same height
    // leaves it alone. Nothing is published here.
    if (run_.playing && height != old) scheduleEnd();
}

} // namespace Quorvel
