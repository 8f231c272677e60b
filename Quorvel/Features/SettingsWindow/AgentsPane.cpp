/*
 * Builds the settings page for agent alerts and keeps it in step with the alert centre reached
 * through services_.alerts. The constructor lays out the sections for hooks, plan limits, the card
 * and recent events, and connects the controls, which write straight to the centre. Its changed()
 * signal leads back to refresh(), which reads the values again, sets the controls and rebuilds the
 * recent list. The widgets therefore only mirror the centre, and refresh() must set them without
 * triggering the handlers that write.
 */
#include "Quorvel/Features/SettingsWindow/AgentsPane.h"
#include "Quorvel/Features/SettingsWindow/SettingsKeyboard.h"
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"

#include "Quorvel/Design/Motion/RowTransition.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Features/SettingsWindow/AgentAlertsLink.h"
#include "QuorvelKit/SettingsWindow/SettingsRules.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace Quorvel {

using QuorvelKit::LimitAlertKind;
using QuorvelKit::SettingsTab;
using Agent = AgentAlertsLink::Agent;

namespace {
using SettingsLayout::hstack;
using SettingsLayout::list;

// As in AgentAlertsLink::title(), whatever is not claude counts as codex.
Brand brandOf(Agent agent) {
    return agent == Agent::claude ? Brand::claude : Brand::codex;
}

// Division drops the remainder, so 119 seconds give "1 minute ago" and 7200 give "2 hours ago". A
// date in the future is held at 0 and reads "now".
QString relative(const QDateTime& date) {
    const qint64 s = std::max<qint64>(0, date.secsTo(QDateTime::currentDateTime()));
    if (s < 60) return QStringLiteral("now");
    if (s < 3600) return QStringLiteral("%1 minute%2 ago").arg(s / 60).arg(s / 60 == 1 ? "" : "s");
    if (s < 86400) return QStringLiteral("%1 hour%2 ago").arg(s / 3600).arg(s / 3600 == 1 ? "" : "s");
    // Measured as 24 to 48 hours gone by, not by the calendar: something from last evening, 15
    // hours old, still reads "15 hours ago". Days therefore start at 2 and need no singular.
    if (s < 2 * 86400) return QStringLiteral("yesterday");
    return QStringLiteral("%1 days ago").arg(s / 86400);
}
} // namespace

namespace {
// The red line under the agent rows: a warning triangle, then the text.
class WarningLine : public SettingsLabel {
public:
    WarningLine() : SettingsLabel(QString(), 12) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        SettingsLabel::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One text line high, so the triangle stays beside the first line when the message wraps
        // instead of centring on the whole block.
        const QRectF firstLine(9, contentsMargins().top(), 14, fontMetrics().height());
        Icons::draw(p, Symbol("exclamationmark.triangle.fill"), firstLine, 12, SettingsPalette::red());
    }
};
} // namespace

AgentsPane::AgentsPane(const SettingsServices& services, QWidget* parent)
    : SettingsPage(SettingsTab::agents, std::nullopt, parent), services_(services) {
    auto* alerts = services_.alerts;
    auto* hooks = new SettingsSection(
        QStringLiteral("Tell me when an agent finishes"),
        list({"Tell me when an agent finishes", "Claude Code", "Claude", "Codex", "Hooks", "settings.json",
              "config.toml"}),
        QStringLiteral(
            "A card drops out of the middle of the notch with the project, how long it worked and the "
            "first line of its answer. Click it to bring the terminal forward."));
    claude_ = new SettingsSwitch(QStringLiteral("Claude Code"));
    hooks->addRow(
        new SettingsRow(QStringLiteral("Claude Code"),
                        QStringLiteral("Adds a Stop and a Notification hook to ~/.claude/settings.json. "
                                       "Turning it off removes only those lines."),
                        new SettingsBrandTile(Brand::claude, 26, 0), claude_));
    hooks->addDivider();
    codex_ = new SettingsSwitch(QStringLiteral("Codex"));
    hooks->addRow(
        new SettingsRow(QStringLiteral("Codex"),
                        QStringLiteral("Adds a notify line to ~/.codex/config.toml. A notify program you "
                                       "already had keeps running after it; turning this off puts your line "
                                       "back."),
                        new SettingsBrandTile(Brand::codex, 26, 0), codex_));
    // Holds the divider and the message together, so refresh() shows or hides both with one call.
    error_ = new QWidget;
    {
        auto* v = new QVBoxLayout(error_);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(new SettingsDivider(44));
        errorLabel_ = new WarningLine;
        errorLabel_->setFixedColor(SettingsPalette::red());
        errorLabel_->setWordWrap(true);
        // The triangle is painted from 9 to 23 px, so a left margin of 27 keeps the text 4 px
        // clear of it. Change this together with the rectangle in WarningLine.
        errorLabel_->setContentsMargins(9 + 18, 8, 9, 8);
        v->addWidget(errorLabel_);
    }
    hooks->add(error_);
    addSection(hooks);

    auto* plan = new SettingsSection(
        QStringLiteral("Plan limits"),
        list({"Plan limits", "Limit alerts", "Warn me at", "5-hour", "Session", "Weekly", "Limit reached",
              "Reset", "AI Usage"}),
        QStringLiteral(
            "Read from the same files on this computer as AI Usage, every 30 seconds, also while the notch "
            "is closed. Each step shows once per limit window. Claude Code needs its status line connected "
            "in AI Usage."));
    limits_ = new SettingsSwitch(QStringLiteral("Limit alerts"));
    plan->addRow(new SettingsRow(
        QStringLiteral("Limit alerts"),
        QStringLiteral("A card drops out of the notch when Claude Code or Codex nears its "
                       "5-hour or weekly limit, runs out, or starts a fresh window."),
        new SettingsTileView(QStringLiteral("gauge.with.dots.needle.67percent"), SettingsPalette::yellow()),
        limits_));
    // Groups the rows that matter only while limit alerts are on, so that refresh() can show or
    // hide them as one. The divider is inside the group and goes with them.
    limitRows_ = new QWidget;
    {
        auto* v = new QVBoxLayout(limitRows_);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(new SettingsDivider(44));
        auto* boxes = new QWidget;
        auto* bh = new QHBoxLayout(boxes);
        bh->setContentsMargins(0, 0, 0, 0);
        bh->setSpacing(10);
        // steps_ is filled in the order of kAllCases, and refresh() walks the same list to find
        // each box by its position. The two loops must keep the same order.
        for (LimitAlertKind k : QuorvelKit::LimitAlertKinds::kAllCases) {
            const auto t = QuorvelKit::LimitAlertKinds::title(k);
            // The length is passed along, so the text need not end in a zero byte.
            const QString label = QString::fromUtf8(t.data(), qsizetype(t.size()));
            auto* box = new QCheckBox(label);
            box->setFont(Fonts::system(12));
            SettingsKeyboard::reach(box, {{}, 4});
            // The reset box gets a sentence of its own, because "Warn at" followed by its label
            // would not make sense when read aloud.
            box->setAccessibleName(k == LimitAlertKind::reset ? QStringLiteral("Warn when a limit resets")
                                                              : QStringLiteral("Warn at ") + label);
            steps_ << box;
            bh->addWidget(box);
            // Connected to clicked, which setChecked() does not send, so the ticks set by
            // refresh() are not written back to the centre.
            connect(box, &QCheckBox::clicked, this, [this, k](bool on) {
                // The current set is read at the moment of the click and only this step is
                // changed, so the other steps survive.
                auto set = services_.alerts->limitSteps();
                if (on)
                    set.insert(k);
                else
                    set.erase(k);
                services_.alerts->setLimitSteps(set);
                // Setting and storing are separate calls on the link, so a changed step needs
                // both.
                services_.alerts->saveLimitSteps();
            });
        }
        v->addWidget(new SettingsRow(
            QStringLiteral("Warn me at"), QStringLiteral("Reset shows only after a window had passed 80%."),
            new SettingsTileView(QStringLiteral("bell.badge.fill"), SettingsPalette::orange()), boxes));
        v->addWidget(new SettingsDivider(44));
        // Each button sends a fixed kind, whichever boxes are ticked above.
        auto* b80 = settingsButton(QStringLiteral("80%"));
        auto* bReached = settingsButton(QStringLiteral("Reached"));
        auto* bReset = settingsButton(QStringLiteral("Reset"));
        connect(b80, &QPushButton::clicked, this,
                [this] { services_.alerts->testLimit(LimitAlertKind::warning); });
        connect(bReached, &QPushButton::clicked, this,
                [this] { services_.alerts->testLimit(LimitAlertKind::reached); });
        connect(bReset, &QPushButton::clicked, this,
                [this] { services_.alerts->testLimit(LimitAlertKind::reset); });
        v->addWidget(new SettingsRow(
            QStringLiteral("Try it"), QStringLiteral("Shows a sample Claude Code card. No files are read."),
            new SettingsTileView(QStringLiteral("play.fill"), SettingsPalette::blue()),
            hstack({b80, bReached, bReset}, 6)));
    }
    plan->add(limitRows_);
    addSection(plan);

    auto* card = new SettingsSection(
        QStringLiteral("Card"),
        list({"Card", "Play a sound", "Sound", "Stays for", "Duration", "Try it", "Test card", "Needs you"}));
    sound_ = new SettingsSwitch(QStringLiteral("Play a sound"));
    card->addRow(new SettingsRow(
        QStringLiteral("Play a sound"), QString(),
        new SettingsTileView(QStringLiteral("speaker.wave.2.fill"), SettingsPalette::pink()), sound_));
    card->addDivider();
    seconds_ = new QSlider(Qt::Horizontal);
    // Whole seconds from 3 to 20. refresh() clamps to the same two bounds, so they must change
    // together.
    seconds_->setRange(3, 20);
    seconds_->setSingleStep(1);
    // Paging also moves by a single second, as larger jumps would cross this short range too fast.
    seconds_->setPageStep(1);
    seconds_->setFixedWidth(140);
    seconds_->setAccessibleName(QStringLiteral("Stays for"));
    SettingsKeyboard::reach(seconds_, {{}, 4});
    secondsLabel_ = new SettingsLabel(QString(), 12, 400, SettingsText::secondary);
    // A fixed width keeps the slider from shifting when the text goes from one digit to two.
    secondsLabel_->setFixedWidth(34);
    secondsLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    card->addRow(
        new SettingsRow(QStringLiteral("Stays for"), QStringLiteral("Point at the card to keep it longer."),
                        new SettingsTileView(QStringLiteral("clock.fill"), SettingsPalette::orange()),
                        hstack({seconds_, secondsLabel_}, 8)));
    card->addDivider();
    auto* testDone = settingsButton(QStringLiteral("Show a test card"));
    auto* testNeeds = settingsButton(QStringLiteral("Test \u201Cneeds you\u201D"));
    connect(testDone, &QPushButton::clicked, this,
            [this] { services_.alerts->test(AgentAlertsLink::EventKind::done); });
    connect(testNeeds, &QPushButton::clicked, this,
            [this] { services_.alerts->test(AgentAlertsLink::EventKind::needsYou); });
    card->addRow(new SettingsRow(QStringLiteral("Try it"),
                                 QStringLiteral("Shows a sample card. Your agent settings aren't touched."),
                                 new SettingsTileView(QStringLiteral("play.fill"), SettingsPalette::blue()),
                                 hstack({testDone, testNeeds}, 6)));
    addSection(card);

    recent_ = new SettingsSection(QStringLiteral("Recent"), list({"Recent", "History"}));
    // An inner container that refresh() empties and fills again, while the section around it stays
    // for the life of the page.
    recentList_ = new QWidget;
    auto* rl = new QVBoxLayout(recentList_);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    recent_->add(recentList_);
    addSection(recent_);

    if (!alerts) return;
    // The click has already flipped the switch, so refresh() then sets it to what the centre
    // reports. If the hook could not be written and claudeOn() is still false, the switch goes
    // back to off, and the centre's last error, if there is one, appears below.
    connect(claude_, &QAbstractButton::clicked, this, [this](bool on) {
        services_.alerts->setHooks(Agent::claude, on);
        refresh();
    });
    connect(codex_, &QAbstractButton::clicked, this, [this](bool on) {
        services_.alerts->setHooks(Agent::codex, on);
        refresh();
    });
    // Unlike the hook switches, this one and the sound switch do not refresh the page themselves;
    // they rely on changed() for that.
    connect(limits_, &QAbstractButton::clicked, this,
            [this](bool on) { services_.alerts->setLimitAlerts(on); });
    connect(sound_, &QAbstractButton::clicked, this, [this](bool on) { services_.alerts->setSound(on); });
    // valueChanged is sent for dragging and keys but also for setValue() in code, which is why
    // refresh() blocks the slider's signals.
    connect(seconds_, &QSlider::valueChanged, this,
            [this](int s) { services_.alerts->setSeconds(double(s)); });
    connect(alerts, &AgentAlertsLink::changed, this, [this] { refresh(); });
    // What the agents' files hold now, also after a hand edit.
    alerts->refreshHookState();
    // Fills the page directly, whether or not the read above sent changed().
    refresh();
}

QString AgentsPane::secondsText() const {
    return secondsLabel_->text();
}

QString AgentsPane::errorText() const {
    // Asks whether the line itself was hidden, not whether it is on screen, so the text is also
    // reported while the page is not showing.
    return error_->isHidden() ? QString() : errorLabel_->text();
}

int AgentsPane::recentCount() const {
    // A divider sits inside its event's row, so the number of layout items is the number of events
    // listed.
    return recentList_->layout()->count();
}

// Copies the centre's state into the widgets and can be called at any time. The switches and boxes
// are connected to clicked, which setChecked() does not send, so only the slider needs its signals
// blocked.
void AgentsPane::refresh() {
    auto* a = services_.alerts;
    if (!a) return;
    claude_->setChecked(a->claudeOn());
    codex_->setChecked(a->codexOn());
    setChip(SettingsHeroChip{
        QString::fromStdString(QuorvelKit::SettingsAgentsRules::chip(a->claudeOn(), a->codexOn())),
        a->claudeOn() || a->codexOn()});
    const auto error = a->lastError();
    // Decided by whether an error is present, not by its text. With none, the label is emptied
    // too, so no old message is left in it.
    error_->setVisible(error.has_value());
    errorLabel_->setText(error.value_or(QString()));
    limits_->setChecked(a->limitAlerts());
    RowTransition::of(limitRows_)->setShown(a->limitAlerts(), SettingsMotion::kSnap);
    const auto steps = a->limitSteps();
    // Counts along with kAllCases, relying on the constructor having added the boxes in that
    // order.
    int i = 0;
    for (LimitAlertKind k : QuorvelKit::LimitAlertKinds::kAllCases)
        steps_[i++]->setChecked(steps.contains(k));
    sound_->setChecked(a->sound());
    {
        // Without this, showing a value would also write it: a stored 2.4 would be rounded and
        // clamped to 3 and sent to setSeconds() just by refreshing the page.
        const QSignalBlocker block(seconds_);
        const double s = a->seconds();
        // Tested for finite first, because converting NaN or infinity to int is undefined; such a
        // value shows as 7. Otherwise 7.5 becomes 8 and 45 becomes 20.
        seconds_->setValue(std::isfinite(s) ? int(std::clamp(std::round(s), 3.0, 20.0)) : 7);
    }
    // Made from the centre's own value, not from the slider's rounded and clamped one.
    secondsLabel_->setText(
        QString::fromStdString(QuorvelKit::SettingsAgentsRules::secondsText(a->seconds())));

    auto* layout = recentList_->layout();
    // takeAt() hands over the layout item, which must be deleted here, but not the widget it
    // holds. The old row leaves the layout at once, so recentCount() no longer sees it, and is
    // destroyed later from the event loop.
    while (auto* item = layout->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }
    const auto history = a->history();
    // Takes the first 8 events in the order the centre gives them, without sorting; a history of 3
    // gives 3 rows.
    const size_t shown = std::min<size_t>(history.size(), 8);
    for (size_t k = 0; k < shown; ++k) {
        const auto& e = history[k];
        auto* row = new QWidget;
        auto* v = new QVBoxLayout(row);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        // The divider belongs to the row below it, so the first row has none and 8 rows have 7.
        if (k > 0) v->addWidget(new SettingsDivider(40));
        auto* line = new QWidget;
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(9, 7, 9, 7);
        h->setSpacing(10);
        h->addWidget(new BrandLogo(brandOf(e.agent), 20, BrandLogo::Style::tile));
        h->addWidget(new SettingsLabel(AgentAlertsLink::title(e), 12));
        // An event without a project gets no label at all. The width limit keeps a long project
        // name from crowding out the time at the right.
        if (e.project) {
            auto* project = new SettingsLabel(*e.project, 12, 400, SettingsText::secondary);
            project->setMaximumWidth(220);
            h->addWidget(project);
        }
        h->addStretch(1);
        // Worked out once, when the row is built: "now" stays as it is until the next refresh.
        h->addWidget(new SettingsLabel(relative(e.date), 11, 400, SettingsText::tertiary));
        v->addWidget(line);
        row->setAccessibleName(AgentAlertsLink::title(e));
        layout->addWidget(row);
    }
    // With no history the whole section goes, heading included.
    recent_->setPresent(!history.empty());
    // These two come last because the rows and the section's presence have just changed: the gaps
    // have to fit what is left, and a search under way has to be applied to the new rows.
    syncGaps();
    applySearch(search());
}

} // namespace Quorvel
