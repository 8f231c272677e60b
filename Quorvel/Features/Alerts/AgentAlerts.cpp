/*
 * Turns each incoming happening into a sound and then either a one-line flash or a queued card,
 * and runs the single timer that moves the queue on. The intakes share that path: play(), then
 * flash() when the panel is open or enqueue() when it is not. showNext() is the step that replaces
 * current_, whether the timer, the card's own buttons or openCurrent() asked for it. Hook flags
 * are read from AgentHooks either at once or on a worker, and hookReads_ decides which read may
 * publish. The links to the rest of the application are optional callbacks in actions_, tested
 * before they are called.
 */
#include "Quorvel/Features/Alerts/AgentAlerts.h"

#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/AgentEventRelay.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace Quorvel {

using QuorvelKit::AILimitWindow;
using QuorvelKit::AIProvider;
using QuorvelKit::LimitAlertKinds;
using QuorvelKit::ToolID;

namespace {

// These are the names the settings are stored under. A renamed key reads as missing, so the user's
// choice would fall back to the default in the constructor.
const QString soundKey = QStringLiteral("agentAlertSound");
const QString secondsKey = QStringLiteral("agentAlertSeconds");
const QString saleKey = QStringLiteral("saleAlerts");
const QString issueKey = QStringLiteral("issueAlerts");
const QString limitKey = QStringLiteral("limitAlerts");
const QString stepsKey = QStringLiteral("limitAlertSteps");

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

AgentAlerts::AgentAlerts(UserDefaults& defaults, Actions actions, QObject* parent)
    : NotchCardSource(parent), defaults_(defaults), actions_(std::move(actions)) {
    sound_ = defaults_.boolValue(soundKey).value_or(true);
    saleAlerts_ = defaults_.boolValue(saleKey).value_or(true);
    issueAlerts_ = defaults_.boolValue(issueKey).value_or(true);
    limitAlerts_ = defaults_.boolValue(limitKey).value_or(true);
    seconds_ = defaults_.doubleValue(secondsKey).value_or(7.0);
    // No stored list means every step is on. A stored list is taken as it stands: words that
    // fromRaw does not know are dropped, and an empty list leaves no step on.
    if (const auto steps = defaults_.stringListValue(stepsKey)) {
        for (const QString& word : *steps)
            if (const auto kind = LimitAlertKinds::fromRaw(word.toStdString())) limitSteps_.insert(*kind);
    } else {
        limitSteps_ = {LimitAlertKinds::kAllCases.begin(), LimitAlertKinds::kAllCases.end()};
    }
}

// Cancels a dismissal that is still pending, so the timer does not outlive the centre.
AgentAlerts::~AgentAlerts() {
    if (dismissWork_) dismissWork_->cancel();
}

QuorvelKit::Date AgentAlerts::now() const {
    return Clock::shared().now();
}

// MARK: - Start

void AgentAlerts::start() {
    if (started_) return;
    started_ = true;
    relay_ = new AgentEventRelay(this);
    // Connected before the relay starts, so even the first event has a receiver.
    connect(relay_, &AgentEventRelay::received, this, &AgentAlerts::receiveRelayed);
    relay_->start();
    // Has to come before the repairs below, which look at claudeOn_ and codexOn_ to leave removed
    // hooks alone.
    refreshHookState();
    if (!actions_.hooks) return;
    // Hooks that start another copy of the program (it was moved) are
    // pointed at this one; a failure is left for the next launch. Only the
    // hooks that are there: one the user removed stays removed.
    const QuorvelKit::AgentHooks hooks = actions_.hooks();
    if (claudeOn_ && hooks.claudeNeedsRepair()) (void)hooks.repairClaude();
    if (codexOn_ && hooks.codexNeedsRepair()) (void)hooks.installCodex();
}

// MARK: - Intakes

bool AgentAlerts::panelOpen() const {
    // An unset callback counts as a closed panel, so happenings then become cards.
    return actions_.panelOpen && actions_.panelOpen();
}

void AgentAlerts::flash(const QString& line) {
    if (actions_.flash) actions_.flash(line);
}

void AgentAlerts::play(const char* id) {
    if (sound_ && actions_.play) actions_.play(id);
}

void AgentAlerts::receiveRelayed(const QString& json) {
    if (json.size() > AgentEventBus::kMaxPayloadBytes) return;
    if (const auto event = AgentEvent::decode(json.toStdString())) receive(*event);
}

// Unlike sales, issues and limits, agent events have no switch of their own here. Each one enters
// the history before the panel is checked, so an event that only flashed is still listed.
void AgentAlerts::receive(const AgentEvent& event) {
    history_.insert(history_.begin(), event);
    // The newest event is at the front, so the cut drops the oldest: with 20 kept, a 21st pushes
    // out the first.
    if (history_.size() > kHistoryLimit) history_.resize(kHistoryLimit);
    Q_EMIT historyChanged();
    play(event.kind == AgentEventKind::done ? kDoneSound : kAttentionSound);
    if (panelOpen()) {
        QString line = text(event.title());
        if (event.project) line += QStringLiteral(" \u00B7 ") + text(*event.project);
        flash(line);
        return;
    }
    enqueue(NotchAlert{event, 0});
}

// The switch is checked before the sound, so a sale that is turned off is silent as well as
// unseen. issue() and limit() keep the same order.
void AgentAlerts::sale(const SaleEvent& notice) {
    if (!saleAlerts_) return;
    play(kSaleSound);
    if (panelOpen()) return flash(text(Quorvel::AlertText::saleTitle(notice)));
    enqueue(NotchAlert{notice, 0});
}

void AgentAlerts::issue(const SalesIssue& issue) {
    if (!issueAlerts_) return;
    play(kIssueSound);
    if (panelOpen()) return flash(text(Quorvel::AlertText::issueTitle(issue)));
    // The card also carries the time the issue came in here, read from the clock now.
    enqueue(NotchAlert{Quorvel::IssueAlert{issue, now()}, 0});
}

void AgentAlerts::limit(const LimitAlert& alert) {
    if (!limitAlerts_) return;
    play(alert.kind == LimitAlertKind::reset ? kDoneSound : kLimitSound);
    if (panelOpen()) return flash(text(QuorvelKit::LimitAlertText::headline(alert)));
    enqueue(NotchAlert{alert, 0});
}

// MARK: - Queue

void AgentAlerts::enqueue(NotchAlert alert) {
    // Callers pass 0 as the serial; the real one is given here, counting up from 1, so two cards
    // with the same content still differ.
    alert.serial = nextSerial_++;
    queue_.push_back(std::move(alert));
    // With a card on show the new one just waits for its turn. Otherwise showNext() takes it from
    // the queue at once and starts its time.
    if (!current_) showNext();
}

// Replaces the card on show, or clears it with nullopt. current_ is set before the signals go out,
// so listeners that ask for card() or makeView() get the new one.
void AgentAlerts::setCurrent(std::optional<NotchAlert> alert) {
    current_ = std::move(alert);
    // A card that leaves while the pointer is on it never hears the pointer
    // leave: the next card starts unheld.
    setHolding(false);
    Q_EMIT currentChanged();
    Q_EMIT changed();
}

void AgentAlerts::showNext() {
    // The old card's timer goes first. Left running after a dismissal by hand, it would cut the
    // next card's time short.
    if (dismissWork_) {
        dismissWork_->cancel();
        dismissWork_.reset();
    }
    if (!queue_.empty()) {
        NotchAlert next = std::move(queue_.front());
        queue_.pop_front();
        setCurrent(std::move(next));
        scheduleDismiss(seconds_);
    } else if (current_) {
        // Reached when the queue is empty. If no card was up either, nothing changes and no signal
        // is sent.
        setCurrent(std::nullopt);
    }
}

void AgentAlerts::scheduleDismiss(double seconds) {
    if (dismissWork_) dismissWork_->cancel();
    // The callback holds a guarded pointer, so a call that still comes after the centre is
    // destroyed does nothing.
    QPointer<AgentAlerts> self(this);
    dismissWork_ = MainQueue::after(seconds, [self] {
        if (self) self->dismissFired();
    });
}

void AgentAlerts::dismissFired() {
    if (holding_) {
        scheduleDismiss(kHoldStep);
        return;
    }
    showNext();
}

void AgentAlerts::setHolding(bool holding) {
    if (holding_ == holding) return;
    holding_ = holding;
    Q_EMIT holdingChanged();
}

void AgentAlerts::openCurrent() {
    if (!current_) return showNext();
    // Copied because showNext() replaces current_. The queue moves on before the action runs, so
    // the action never finds the opened card still current.
    const NotchAlert alert = *current_;
    showNext();
    if (const AgentEvent* event = alert.agent()) {
        if (actions_.focusAgent) actions_.focusAgent(*event);
    } else if (alert.sale() || alert.issue()) {
        // Sales and issues share the sales tool; if that one is retired, the home tool opens in
        // its place.
        const ToolID tool = QuorvelKit::isRetired(ToolID::sales) ? ToolID::home : ToolID::sales;
        if (actions_.openTool) actions_.openTool(tool);
    } else if (const LimitAlert* l = alert.limit()) {
        if (actions_.openAIUsage) actions_.openAIUsage(l->provider);
    }
}

bool AgentAlerts::agentAppRunning(const AgentEvent& event) const {
    return actions_.agentAppRunning && actions_.agentAppRunning(event);
}

// MARK: - Hooks

void AgentAlerts::setHooks(AgentKind agent, bool on) {
    if (!actions_.hooks) return;
    const QuorvelKit::AgentHooks hooks = actions_.hooks();
    QuorvelKit::AgentHooks::Result result;
    if (agent == AgentKind::claude)
        result = on ? hooks.installClaude() : hooks.uninstallClaude();
    else
        result = on ? hooks.installCodex() : hooks.uninstallCodex();
    // A result that holds a value is an error, and an empty one is success, which also clears the
    // error of an earlier attempt.
    lastError_ = result ? std::optional<QString>(text(result->description())) : std::nullopt;
    // Reads the flags back from the hooks instead of assuming that the change took effect, so they
    // stay right after a failure.
    refreshHookState();
}

void AgentAlerts::refreshHookState() {
    // Makes any background read still under way out of date, so its older answer cannot overwrite
    // the flags set here.
    ++hookReads_;
    if (actions_.hooks) {
        const QuorvelKit::AgentHooks hooks = actions_.hooks();
        claudeOn_ = hooks.isClaudeInstalled();
        codexOn_ = hooks.isCodexInstalled();
    }
    Q_EMIT hooksChanged();
}

void AgentAlerts::refreshHookStateInBackground() {
    const std::uint64_t read = ++hookReads_;
    if (!actions_.hooks) {
        Q_EMIT hooksChanged();
        return;
    }
    if (!hookQueue_) hookQueue_ = std::make_unique<SerialQueue>("agent-hooks");
    hookQueue_->async(
        [hooks = actions_.hooks()] {
            return std::make_pair(hooks.isClaudeInstalled(), hooks.isCodexInstalled());
        },
        this,
        [this, read](std::pair<bool, bool> state) {
            // Only the latest read may publish. If read 4 is still running when a change makes the
            // counter 5, its answer is dropped.
            if (read != hookReads_) return;
            claudeOn_ = state.first;
            codexOn_ = state.second;
            Q_EMIT hooksChanged();
        });
}

void AgentAlerts::waitForHookRead() {
    // Waiting for the worker is not enough: its answer still has to be delivered to this object,
    // so the posted events are sent too.
    if (hookQueue_) hookQueue_->waitUntilIdle();
    QCoreApplication::sendPostedEvents();
}

QString AgentAlerts::hookExecutable() const {
    return actions_.hooks ? QString::fromStdString(actions_.hooks().executable()) : QString();
}

// MARK: - Test cards

std::string AgentAlerts::testTerminal() {
    // The terminal this program was started from when it says (as a hook's
    // TERM_PROGRAM would), else the desktop's common one: a name whose
    // window can be found here, so the test card behaves like a real one.
    const QByteArray own = qgetenv("TERM_PROGRAM");
    return own.isEmpty() ? std::string("gnome-terminal") : own.toStdString();
}

// Goes through receive() like a real event, so a test card also plays its sound, enters the
// history and only flashes while the panel is open.
void AgentAlerts::test(AgentEventKind kind) {
    AgentEvent event;
    event.agent = AgentKind::claude;
    event.kind = kind;
    event.project = "quorvel";
    event.message = kind == AgentEventKind::done ? "Build is green. All 27 tests pass."
                                                 : "Claude needs your permission to use Bash";
    event.worked = 192;
    event.terminal = testTerminal();
    event.date = now();
    receive(event);
}

void AgentAlerts::testIssue(SalesIssue::Kind kind) {
    const bool refund = kind == SalesIssue::Kind::refund;
    // A fresh random id each time keeps repeated test issues apart. As this goes through issue(),
    // nothing shows while issue alerts are off.
    issue(SalesIssue("demo-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(), "dodo", kind,
                     refund ? 999 : 1999, "EUR", now(),
                     std::string(refund ? "Bought twice" : "dispute_opened")));
}

// Builds values that fit the step: a reached limit is 100 used with its reset 3900 ahead, and a
// reset has its reset time at this very moment. limit() still applies its switch.
void AgentAlerts::testLimit(LimitAlertKind kind) {
    const QuorvelKit::Date at = now();
    double used = 82;
    double resetIn = 8040;
    switch (kind) {
    case LimitAlertKind::warning:
        break;
    case LimitAlertKind::critical:
        used = 96;
        break;
    case LimitAlertKind::reached:
        used = 100;
        resetIn = 3900;
        break;
    case LimitAlertKind::reset:
        used = 97;
        resetIn = 0;
        break;
    }
    limit(LimitAlert{AIProvider::claude, AILimitWindow::Kind::fiveHour, kind, used, at.adding(resetIn), at});
}

// MARK: - Settings

void AgentAlerts::setSound(bool on) {
    sound_ = on;
    defaults_.set(soundKey, on);
    Q_EMIT settingsChanged();
}

void AgentAlerts::setSeconds(double seconds) {
    seconds_ = seconds;
    defaults_.set(secondsKey, seconds);
    Q_EMIT settingsChanged();
}

void AgentAlerts::setSaleAlerts(bool on) {
    saleAlerts_ = on;
    defaults_.set(saleKey, on);
    Q_EMIT settingsChanged();
}

void AgentAlerts::setIssueAlerts(bool on) {
    issueAlerts_ = on;
    defaults_.set(issueKey, on);
    Q_EMIT settingsChanged();
}

void AgentAlerts::setLimitAlerts(bool on) {
    // Compared before the field is overwritten. settingsChanged goes out on every call,
    // limitAlertsChanged only when the value really flips.
    const bool changedValue = limitAlerts_ != on;
    limitAlerts_ = on;
    defaults_.set(limitKey, on);
    Q_EMIT settingsChanged();
    if (changedValue) Q_EMIT limitAlertsChanged(on);
}

void AgentAlerts::setLimitSteps(std::set<LimitAlertKind> steps) {
    limitSteps_ = std::move(steps);
    QStringList words;
    for (LimitAlertKind kind : limitSteps_)
        words << QString::fromLatin1(LimitAlertKinds::rawValue(kind).data(),
                                     qsizetype(LimitAlertKinds::rawValue(kind).size()));
    // Sorted by word, so the stored list does not depend on the order of the enum's values.
    words.sort();
    defaults_.set(stepsKey, words);
    Q_EMIT settingsChanged();
}

// MARK: - Card source

std::optional<NotchCardSource::Card> AgentAlerts::card(QuorvelKit::Size closed, QuorvelKit::Size) const {
    if (!current_) return std::nullopt;
    // The key comes from the alert itself, so the text identifies which card this is.
    return Card{alertCardSize(closed), Shape::card, text(current_->key())};
}

QWidget* AgentAlerts::makeView(QWidget* parent) {
    if (!current_ || !actions_.makeCard) return nullptr;
    return actions_.makeCard(*this, *current_, parent);
}

void AgentAlerts::panelOpened() {
    showNext();
}

} // namespace Quorvel
