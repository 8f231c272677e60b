/*
 * Builds the first-run pages for agent alerts and for permissions, and registers the view
 * factories for five onboarding steps. Both pages work the same way: a click asks the alerts link,
 * the event store or the camera backend for a change, and sync() then reads the resulting state
 * back and pushes it into the rows, so a control shows what was reported rather than what was
 * clicked. Change signals, and on the permissions page a return to the application, lead to the
 * same sync(). The alerts link and the event store may be null, and the rows then show off or
 * unavailable.
 */
#include "Quorvel/Features/FirstRun/SetupSteps.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Features/Alerts/AgentLogo.h"
#include "Quorvel/Features/FirstRun/ComputerStep.h"
#include "Quorvel/Features/FirstRun/HalvoStep.h"
#include "Quorvel/Features/FirstRun/WelcomeStep.h"
#include "Quorvel/Features/SettingsWindow/AgentAlertsLink.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Features/Voice/VoiceSettings.h"
#include "Quorvel/Shell/NotchShape.h"

#include "QuorvelKit/Agents/AgentHooks.h"

#include <nlohmann/json.hpp>

#include <QFrame>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Quorvel {

using Access = PortedEventStore::Access;
using QuorvelKit::AgentKind;
using QuorvelKit::AIProvider;

namespace {

// The colour is baked into the pixmap, so a label made here can be shown or hidden later but not
// recoloured. The parent owns it.
QLabel* symbolLabel(Symbol symbol, int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Icons::icon(symbol, size, color).pixmap(size, size));
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// The check mark as an open path, drawn up to `fraction` of its length.
QPainterPath checkPath(const QRectF& r, double fraction) {
    // The three corners are fractions of the rectangle. For one of 10 by 8 at the origin they are
    // (0, 4.4), (3.8, 7.2) and (10, 0.96).
    const std::array<QPointF, 3> points{QPointF(r.left(), r.center().y() + 0.05 * r.height()),
                                        QPointF(r.left() + 0.38 * r.width(), r.bottom() - 0.10 * r.height()),
                                        QPointF(r.right(), r.top() + 0.12 * r.height())};
    const double first = QLineF(points[0], points[1]).length();
    const double second = QLineF(points[1], points[2]).length();
    // Length is spent along both strokes together, so the pen moves evenly round the corner. In
    // the 10 by 8 case the strokes measure about 4.72 and 8.80; a fraction of 0.5 gives 6.76,
    // which draws the whole short stroke and 2.04, or about 23%, of the long one.
    double left = std::clamp(fraction, 0.0, 1.0) * (first + second);
    QPainterPath path(points[0]);
    // Leaving here for zero length also covers an empty rectangle, so the division by first below
    // cannot be by zero.
    if (left <= 0) return path;
    if (left <= first) {
        path.lineTo(QLineF(points[0], points[1]).pointAt(left / first));
        return path;
    }
    path.lineTo(points[1]);
    left -= first;
    // The cap at 1 keeps rounding in the subtraction from carrying the tip past the last corner.
    path.lineTo(QLineF(points[1], points[2]).pointAt(std::min(1.0, left / second)));
    return path;
}

// A capsule button: white with dark text (prominent) or a faint fill.
class PillButton : public OBButtonBase {
public:
    // The size is fixed once from the text given here: its width plus 14 pixels at each end,
    // rounded up so that the last glyph is not cut. The font must stay the same as the one set in
    // paintEvent(), or the measured width no longer fits. A later setText() would not resize the
    // button.
    PillButton(const QString& text, bool prominent, QWidget* parent)
        : OBButtonBase(parent), prominent_(prominent) {
        setText(text);
        const QFont font = Fonts::system(12, Fonts::Weight::semibold);
        setFixedSize(int(std::ceil(QFontMetricsF(font).horizontalAdvance(text) + 28)), 28);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        applyPress(p);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(capsule, prominent_ ? QColor(Qt::white) : OB::white(0.10));
        p.setFont(Fonts::system(12, Fonts::Weight::semibold));
        p.setPen(prominent_ ? QColor(0, 0, 0, 217) : OB::primaryText());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool prominent_;
};

// "Send a test" on a hairline capsule.
class OutlinedTextButton : public PlainButton {
public:
    // The fixed size comes from the base class's hint, and the outline is drawn inside it. Tab
    // focus keeps the button reachable from the keyboard, while a click does not take the focus.
    OutlinedTextButton(const QString& title, std::optional<Symbol> symbol, QColor color, QWidget* parent)
        : PlainButton(title, OB::textButtonStyle(symbol, std::nullopt, color), parent) {
        setFixedSize(sizeHint());
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // This painter lives in its own block so that it has ended before the base class
            // paints; Qt allows one active painter on a widget at a time. The outline goes first
            // and therefore lies beneath the text.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            // Half a pixel of inset puts the centre of the one-pixel pen on pixel centres, which
            // keeps the line sharp and inside the widget.
            const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath capsule;
            capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
            p.setPen(QPen(OB::hairline(), 1));
            p.drawPath(capsule);
        }
        PlainButton::paintEvent(event);
    }
};

// A plain button drawing one symbol.
class SymbolButton : public OBButtonBase {
public:
    SymbolButton(Symbol symbol, QWidget* parent) : OBButtonBase(parent), symbol_(symbol) {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawSymbol(p, symbol_, QRectF(rect()), 13, OB::secondaryText());
    }

private:
    Symbol symbol_;
};

// Codex is the one provider tested for; any other value is treated as Claude.
AgentKind kindOf(AIProvider agent) {
    return agent == AIProvider::codex ? AgentKind::codex : AgentKind::claude;
}

} // namespace

// MARK: alert drop art

AlertDropArt::AlertDropArt(QWidget* parent) : QWidget(parent) {
    // The size is fixed because paintEvent() places the card by constants that assume it: a card
    // 420 wide and 80 high, centred in 560. Both animated values do no more than request a
    // repaint, and the drawing reads them afresh.
    setFixedSize(560, 100);
    setAccessibleName(QStringLiteral("A card dropping out of the notch"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    dropped_.setOnChange([this] { update(); });
    check_.setOnChange([this] { update(); });
}

// The animation starts over each time the page is shown, and hideEvent() cancels the sequence so
// that no pending step runs on a hidden widget.
void AlertDropArt::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    play();
}

void AlertDropArt::hideEvent(QHideEvent* event) {
    sequence_.cancel();
    QWidget::hideEvent(event);
}

// The first step puts both values back to 0, so a replay starts from the closed notch whatever the
// last run left behind. The notch then springs open and the check mark draws itself over 0.35. The
// separate last callback sets the finished picture directly, without animation.
void AlertDropArt::play() {
    sequence_.play(
        {
            {0,
             [this] {
                 dropped_.setValue(0);
                 check_.setValue(0);
             }},
            {0.45,
             [this] {
                 dropped_.setTarget(1, QuorvelKit::Spring{0.5, 0.76, 0});
             }},
            {0.38, [this] { check_.animateTo(1, 0.35, QuorvelKit::TimingCurve::easeOut()); }},
        },
        [this] {
            dropped_.setValue(1);
            check_.setValue(1);
        });
}

// Interpolates between the closed notch, 116 by 22, and the open card, 420 by 80, centred and
// fixed to the top edge. At 0.5 the result is 268 by 51 with its left edge at 146. The spring's
// value is used unclamped, so an overshoot shows as a body slightly larger than the card.
QRectF AlertDropArt::notchRect() const {
    const double d = dropped_.value();
    const QSizeF size(116 + (420 - 116) * d, 22 + (80 - 22) * d);
    return QRectF(width() / 2.0 - size.width() / 2, 0, size.width(), size.height());
}

void AlertDropArt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double d = dropped_.value();
    // The desktop, fading out downwards.
    {
        const qreal ratio = devicePixelRatioF();
        // The desktop is painted into a separate transparent layer because the fade below uses
        // DestinationIn, which would also erase whatever the widget's own surface already holds.
        // The layer is sized in device pixels and told its ratio, so it stays sharp on scaled
        // screens while the drawing keeps using widget coordinates.
        QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter l(&layer);
        l.setRenderHint(QPainter::Antialiasing);
        DesktopStrip{14, QColor(143, 74, 46)}.paint(l, QRectF(rect()));
        // DestinationIn keeps the layer's colours and multiplies their alpha by that of the
        // gradient: full strength at the top, nothing at the bottom. The gradient's black itself
        // does not appear.
        l.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        l.fillRect(rect(), fade);
        l.end();
        p.drawImage(QPointF(0, 0), layer);
    }
    const QRectF body = notchRect();
    // Corner radii and shadow grow with the same value as the body, so shape and depth change
    // together. Open, the two radii are 12 and 22.
    const QPainterPath shape = NotchShape{6 + 6 * d, 8 + 14 * d}.path(body);
    paintSoftShadow(p, shape, QColor(0, 0, 0, 179), 3 + 13 * d, QPointF(0, 1 + 7 * d));
    p.fillPath(shape, Qt::black);

    // Opacity and the card's offset use a clamped copy, since opacity has to stay between 0 and 1
    // even when the spring passes its target. The early return comes before save(), which keeps
    // save() and restore() paired.
    const double shown = std::clamp(d, 0.0, 1.0);
    if (shown <= 0.001) return;
    p.save();
    p.setOpacity(shown);
    // The contents slide down the last 10 pixels while they fade in. At full opacity the card
    // starts at y 0 and the row's centre is at 39, which the logo, both text lines and the badge
    // are measured from.
    const QRectF card(width() / 2.0 - 210, -10 * (1 - shown), 420, 80);
    const double rowCentre = card.top() + 24 + 15;
    AgentLogo::paint(p, AgentKind::claude, QRectF(card.left() + 30, rowCentre - 15, 30, 30));
    const double textLeft = card.left() + 30 + 30 + 11;
    p.setFont(Fonts::system(12.5, Fonts::Weight::bold));
    p.setPen(Qt::white);
    p.drawText(QRectF(textLeft, rowCentre - 16, 280, 16), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Claude Code finished"));
    p.setFont(Fonts::system(11));
    p.setPen(OB::secondaryText());
    p.drawText(QRectF(textLeft, rowCentre + 2, 280, 15), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("quorvel \u00B7 Build is green. All tests pass."));
    const QRectF badge(card.right() - 30 - 24, rowCentre - 12, 24, 24);
    QPainterPath disc;
    disc.addEllipse(badge);
    paintSoftShadow(p, disc, OB::rgb(0x39FF88, 0.32 * 0.3), 6);
    paintSoftShadow(p, disc, OB::rgb(0x39FF88, 0.7 * 0.3), 3);
    p.fillPath(disc, OB::rgb(0x39FF88, 0.16));
    // The mark's box is 10 by 8, centred on the badge. It stays undrawn until the check value has
    // left zero, so the disc appears first.
    const QRectF mark(badge.center().x() - 5, badge.center().y() - 4, 10, 8);
    p.setPen(QPen(OB::green(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (check_.value() > 0.001) p.drawPath(checkPath(mark, check_.value()));
    p.restore();
}

// MARK: switch

TintedSwitch::TintedSwitch(QColor tint, QWidget* parent) : OBButtonBase(parent), tint_(tint) {
    // The checked state and the drawn knob are separate: toggled moves the spring's target, and
    // the knob follows. toggled is emitted only on a real change, so setting the state the switch
    // already has starts no movement.
    setCheckable(true);
    setFixedSize(sizeHint());
    knob_.setOnChange([this] { update(); });
    connect(this, &QAbstractButton::toggled, this,
            [this](bool on) { knob_.setTarget(on ? 1 : 0, OB::kPressSpring); });
}

// Replaces the step in which Qt would flip the button by itself. A click or key press only reports
// the wanted state; the switch moves when the owner calls setChecked(). If the change failed and
// the owner sets the old state again, the switch stays where it was.
void TintedSwitch::nextCheckState() {
    // The owner sets the state the file really has.
    if (onToggle) onToggle(!isChecked());
}

void TintedSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Clamped so that a spring overshoot can push neither the knob out of the track nor a colour
    // channel out of range.
    const double k = std::clamp(knob_.value(), 0.0, 1.0);
    const QRectF r(rect());
    QPainterPath track;
    track.addRoundedRect(r, r.height() / 2, r.height() / 2);
    QColor fill = tint_;
    const QColor off = OB::white(0.16);
    // Each channel moves from the faint white of the off state to the tint, so a half-way knob has
    // a half-way colour. Alpha ends at 1 whatever alpha the tint has; at 0.5 it is about 0.58,
    // from 0.16 + 0.84 * 0.5.
    fill.setRedF(float(off.redF() + (tint_.redF() - off.redF()) * k));
    fill.setGreenF(float(off.greenF() + (tint_.greenF() - off.greenF()) * k));
    fill.setBlueF(float(off.blueF() + (tint_.blueF() - off.blueF()) * k));
    fill.setAlphaF(float(off.alphaF() + (1 - off.alphaF()) * k));
    p.fillPath(track, fill);
    const double d = r.height() - 4;
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // The knob keeps 2 pixels of track on each side: its left edge runs from 2 to width - d - 2.
    p.drawEllipse(QRectF(2 + (r.width() - d - 4) * k, 2, d, d));
}

// MARK: agent row

AgentRow::AgentRow(Agent agent, QString executable, QWidget* parent)
    : QWidget(parent), agent_(agent), executable_(std::move(executable)) {
    // The row only lays out its controls. It does not connect the switch to anything; AgentsStep
    // installs the handler and calls setOn() with the state to show.
    setAccessibleName(title(agent));
    auto* row = new QHBoxLayout(this);
    // The left margin of 58 keeps the layout clear of the 34-pixel logo, which paintEvent() draws
    // at x 12 and which is no widget. Change both places together.
    row->setContentsMargins(12 + 34 + 12, 12, 12, 12);
    row->setSpacing(0);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(
        OB::label(title(agent), Fonts::system(13.5, Fonts::Weight::semibold), OB::primaryText(), this));
    texts->addWidget(OB::label(agent == Agent::claude
                                   ? QStringLiteral("Adds Stop and Notification hooks that run Quorvel, in")
                                   : QStringLiteral("Adds one notify line that runs Quorvel, in"),
                               Fonts::system(11.5), OB::secondaryText(), this));
    auto* path = OB::label(file(agent), Fonts::system(11), OB::white(0.75), this);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(11);
    path->setFont(mono);
    texts->addWidget(path);
    row->addLayout(texts);
    row->addStretch(1);
    row->addSpacing(6);
    info_ = new SymbolButton(Symbol("info.circle"), this);
    info_->setToolTip(QStringLiteral("Show exactly what is written"));
    info_->setAccessibleName(QStringLiteral("Show exactly what is written to ") + file(agent));
    connect(info_, &QAbstractButton::clicked, this, [this] { togglePopover(); });
    row->addWidget(info_);
    row->addSpacing(12);
    const QColor tint = AgentLogo::tint(kindOf(agent));
    // The knob is white and would hardly show on a track of the near-white (242, 242, 242), so an
    // agent with exactly that tint gets a blue switch. The card and logo keep the agent's own
    // tint.
    switch_ = new TintedSwitch(tint == QColor(242, 242, 242) ? QColor(10, 132, 255) : tint, this);
    switch_->setAccessibleName(title(agent) + QStringLiteral(" alerts"));
    row->addWidget(switch_);
}

QString AgentRow::title(Agent agent) {
    return agent == Agent::claude ? QStringLiteral("Claude Code") : QStringLiteral("Codex");
}

QString AgentRow::file(Agent agent) {
    return agent == Agent::claude ? QStringLiteral("~/.claude/settings.json")
                                  : QStringLiteral("~/.codex/config.toml");
}

// Returns the text shown in the popover. For Claude it is a shortened JSON fragment: the Stop
// command in full, and for Notification an ellipsis followed by the end of its command. For Codex
// it is the complete notify line.
QString AgentRow::exact(Agent agent, const QString& executable) {
    // Built by the installer itself, so what is shown is what it writes.
    const QuorvelKit::AgentHooks hooks(std::string(), executable.toStdString());
    using QuorvelKit::AgentEventKind;
    using QuorvelKit::AgentKind;
    if (agent == Agent::claude) {
        // A JSON string as the settings file holds it.
        auto quoted = [](const std::string& text) {
            // dump() adds the surrounding quotes and escapes quotes and backslashes inside, so a
            // path containing them reads as it would in JSON.
            return QString::fromStdString(nlohmann::json(text).dump());
        };
        const std::string needs = hooks.hookCommand(AgentKind::claude, AgentEventKind::needsYou);
        // Keeps the part from the last occurrence of the event flag onwards, because the start
        // would repeat the executable shown above. The command must contain the flag: without it
        // rfind() returns npos and substr() throws.
        const std::string needsTail = needs.substr(needs.rfind(QuorvelKit::kAgentEventFlag));
        return QStringLiteral(R"("hooks": {)"
                              "\n"
                              R"(  "Stop": [{ "hooks": [{ "type": "command",)"
                              "\n"
                              R"(    "command": )") +
               quoted(hooks.hookCommand(AgentKind::claude, AgentEventKind::done)) +
               QStringLiteral(R"( }] }],)"
                              "\n"
                              R"(  "Notification": [{ )") +
               QChar(0x2026) + QLatin1Char(' ') + quoted(needsTail) +
               QStringLiteral(R"( }])"
                              "\n"
                              "}");
    }
    return QString::fromStdString(QuorvelKit::AgentHooks::writeNotifyLine(hooks.codexElements()));
}

// The way state enters the row. setChecked() animates the switch but does not go through
// nextCheckState(), so calling this from the toggle handler cannot trigger that handler again. on_
// is kept for the card's highlight in paintEvent().
void AgentRow::setOn(bool on) {
    on_ = on;
    switch_->setChecked(on);
    switch_->setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
    update();
}

QFrame* AgentRow::popover() const {
    return popover_;
}

// Closes an open popover, otherwise builds a new one. The frame deletes itself on close, so
// nothing in it survives to the next opening and the text is made again each time.
void AgentRow::togglePopover() {
    if (popover_ && popover_->isVisible()) {
        popover_->close();
        return;
    }
    auto* pop = new QFrame(this, Qt::Popup);
    pop->setAttribute(Qt::WA_DeleteOnClose);
    pop->setStyleSheet(
        QStringLiteral("QFrame { background: #1c1c1f; border: 1px solid rgba(255,255,255,30); "
                       "border-radius: 10px; } QLabel { border: none; background: transparent; }"));
    pop->setFixedWidth(500);
    auto* column = new QVBoxLayout(pop);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(OB::label(QStringLiteral("Written to ") + file(agent_),
                                Fonts::system(12, Fonts::Weight::semibold), OB::primaryText(), pop));
    auto* code = OB::label(exact(agent_, executable_), Fonts::system(11), OB::primaryText(), pop);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(11);
    code->setFont(mono);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    code->setMaximumWidth(460);
    code->setWordWrap(true);
    code->setContentsMargins(10, 10, 10, 10);
    code->setStyleSheet(QStringLiteral("background: rgba(0,0,0,89); border-radius: 8px;"));
    column->addWidget(code);
    auto* note = OB::label(
        QStringLiteral(
            "Only lines containing --agent-event are Quorvel's; your other settings stay as they are."),
        Fonts::system(11), OB::secondaryText(), pop);
    note->setWordWrap(true);
    column->addWidget(note);
    // Sizes the frame from its contents first, because the move below needs the final width to
    // centre it. At 500 wide, the left edge lands 250 pixels left of the info button's centre, and
    // the top 4 pixels below the button.
    pop->adjustSize();
    const QPoint below = info_->mapToGlobal(QPoint(info_->width() / 2, info_->height()));
    pop->move(below.x() - pop->width() / 2, below.y() + 4);
    pop->show();
    popover_ = pop;
}

void AgentRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    OBCard::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), on_, AgentLogo::tint(kindOf(agent_)), 0);
    // The logo follows the row's real height, so it stays centred when the text makes the row
    // taller.
    AgentLogo::paint(p, kindOf(agent_), QRectF(12, height() / 2.0 - 17, 34, 34));
}

// MARK: agents step

AgentsStep::AgentsStep(AgentAlertsLink* alerts, QWidget* parent)
    : OnboardingStepView(parent), alerts_(alerts) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new StepHeader(QStringLiteral("Know when your agent is done"),
                                  QStringLiteral("When Claude Code or Codex finishes or needs you, a card "
                                                 "drops out of the notch, wherever you are."),
                                  this);
    // A wrapped subtitle keeps both its lines when the rows below are tall.
    header->setMinimumHeight(header->sizeHint().height() + 4);
    column->addWidget(header);
    column->addSpacing(16);
    art_ = new AlertDropArt(this);
    column->addWidget(art_, 0, Qt::AlignHCenter);
    // Without an alerts link, or when the link names no executable, the popover text is built with
    // the fallback path, so the rows can still show what would be written.
    QString executable = alerts ? alerts->hookExecutable() : QString();
    if (executable.isEmpty()) executable = QString::fromLatin1(kFallbackExecutable);
    auto* rows = new QVBoxLayout();
    rows->setContentsMargins(64, 6, 64, 0);
    rows->setSpacing(10);
    claude_ = new AgentRow(AIProvider::claude, executable, this);
    codex_ = new AgentRow(AIProvider::codex, executable, this);
    // The appear order continues down the page: the rows take 3 and 4, and the footer below takes
    // 5.
    int index = 3;
    for (AgentRow* row : {claude_, codex_}) {
        rows->addWidget(row);
        OBAppear::attach(row, index++);
        const AIProvider agent = row == claude_ ? AIProvider::claude : AIProvider::codex;
        // The wanted state goes to the link, and sync() then shows what the link reports, so a
        // refused change leaves the switch as it was and puts the error in the footer. alerts_ is
        // tested at the time of the click; with no link the switch stays off.
        row->toggle()->onToggle = [this, agent](bool on) {
            if (alerts_) alerts_->setHooks(agent, on);
            sync();
        };
    }
    column->addLayout(rows);
    auto* footerBox = new QWidget(this);
    auto* footer = new QHBoxLayout(footerBox);
    footer->setContentsMargins(64, 12, 64, 0);
    footer->setSpacing(10);
    footerSymbol_ = symbolLabel(Symbol("exclamationmark.triangle.fill"), 13, QColor(255, 107, 94), footerBox);
    footer->addWidget(footerSymbol_);
    footer_ = OB::label(QString(), Fonts::system(11.5), OB::tertiaryText(), footerBox);
    footer_->setWordWrap(true);
    // Room for two lines of text and 2 pixels more, so a long error message cannot push the page's
    // layout apart.
    footer_->setMaximumHeight(int(std::ceil(QFontMetricsF(footer_->font()).lineSpacing() * 2 + 2)));
    footer->addWidget(footer_, 1);
    footer->addSpacing(8);
    test_ = new OutlinedTextButton(QStringLiteral("Send a test"), Symbol("bell.badge"), OB::primaryText(),
                                   footerBox);
    connect(test_, &QAbstractButton::clicked, this, [this] {
        if (alerts_) alerts_->test(AgentAlertsLink::EventKind::done);
    });
    footer->addWidget(test_);
    OBAppear::attach(footerBox, 5);
    column->addWidget(footerBox);
    column->addStretch(1);
    // sync() fills the rows and the footer, so it can run only once all of them exist. The
    // connection has this page as its context and ends with it.
    if (alerts) connect(alerts, &AgentAlertsLink::changed, this, [this] { sync(); });
    sync();
}

AgentRow* AgentsStep::row(AIProvider agent) const {
    return agent == AIProvider::claude ? claude_ : codex_;
}

// The read runs in the background, so the page appears with the last known state and is brought up
// to date when the link emits changed.
void AgentsStep::showEvent(QShowEvent* event) {
    OnboardingStepView::showEvent(event);
    // What the files hold now, also when hooks came from an earlier run.
    if (alerts_) alerts_->refreshHookStateInBackground();
}

// Copies the link's state into the page and can be called at any time. With no link both rows are
// off and there is no error. The footer has two uses: an error with text replaces the standing
// explanation, and the warning symbol and red colour come and go with it.
void AgentsStep::sync() {
    claude_->setOn(alerts_ && alerts_->claudeOn());
    codex_->setOn(alerts_ && alerts_->codexOn());
    const std::optional<QString> error = alerts_ ? alerts_->lastError() : std::nullopt;
    showsError_ = error && !error->isEmpty();
    footerSymbol_->setVisible(showsError_);
    footer_->setText(showsError_
                         ? *error
                         : QStringLiteral("Off until you switch it on. Switching off removes exactly these "
                                          "lines, nothing else."));
    // Set again on each pass because the text changes, so that assistive tools read out the
    // current message.
    footer_->setAccessibleName(footer_->text());
    QPalette palette = footer_->palette();
    palette.setColor(QPalette::WindowText, showsError_ ? QColor(255, 107, 94) : OB::tertiaryText());
    footer_->setPalette(palette);
}

// MARK: permission row

PermissionRow::PermissionRow(Symbol symbol, QColor color, QString title, QString detail,
                             std::function<void()> action, QWidget* parent)
    : QWidget(parent), symbol_(symbol), color_(color), title_(title), action_(std::move(action)) {
    setAccessibleName(title_);
    auto* row = new QHBoxLayout(this);
    // The left margin of 60 leaves room for the 36-pixel symbol tile that paintEvent() draws at x
    // 12.
    row->setContentsMargins(12 + 36 + 12, 12, 12, 12);
    row->setSpacing(0);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(OB::label(title, Fonts::system(13.5, Fonts::Weight::semibold), OB::primaryText(), this));
    auto* detailLabel = OB::label(detail, Fonts::system(11.5), OB::secondaryText(), this);
    detailLabel->setWordWrap(true);
    texts->addWidget(detailLabel);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    // Starts out empty. setStatus() fills it, and replaces its whole content whenever the status
    // changes.
    statusArea_ = new QWidget(this);
    auto* area = new QHBoxLayout(statusArea_);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(8);
    row->addWidget(statusArea_);
    setMinimumHeight(64);
}

// The text serves as button title for partly and notYet, and as a label for the other statuses.
QString PermissionRow::statusText() const {
    switch (status_) {
    case PermissionStatus::granted:
        return QStringLiteral("Allowed");
    case PermissionStatus::partly:
        return QStringLiteral("Allow the rest");
    case PermissionStatus::notYet:
        return QStringLiteral("Allow");
    case PermissionStatus::denied:
        return QStringLiteral("Off");
    case PermissionStatus::onFirstUse:
        return QStringLiteral("On first use");
    case PermissionStatus::unavailable:
        return QStringLiteral("Unavailable");
    case PermissionStatus::notNeeded:
        return QStringLiteral("Not needed");
    }
    return {};
}

void PermissionRow::setStatus(PermissionStatus status) {
    // An unchanged status returns early, which keeps the existing button, and any focus on it, in
    // place through repeated syncs. hasStatus_ lets the first call through even when it matches
    // the value status_ starts with; otherwise the area would stay empty.
    if (hasStatus_ && status == status_) return;
    hasStatus_ = true;
    status_ = status;
    auto* area = static_cast<QHBoxLayout*>(statusArea_->layout());
    // Taking an item out of a layout leaves its widget alive, so both are disposed of here. The
    // widget must go through deleteLater(): a click on "Allow" can run the action, sync() and this
    // method while that same button is still emitting clicked, and deleting it at once would pull
    // it away under its own signal.
    while (QLayoutItem* item = area->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Cleared before the rebuild, because not every status creates both a button and a label, and
    // the old ones are about to be deleted.
    button_ = nullptr;
    statusLabel_ = nullptr;
    auto addButton = [&](const QString& text, bool prominent) {
        auto* pill = new PillButton(text, prominent, statusArea_);
        // Several rows can show the same word, so the accessible name adds the row's title, as in
        // "Allow: Camera".
        pill->setAccessibleName(text + QStringLiteral(": ") + title_);
        connect(pill, &QAbstractButton::clicked, this, [this] {
            if (action_) action_();
        });
        area->addWidget(pill);
        button_ = pill;
    };
    switch (status) {
    case PermissionStatus::granted: {
        area->addWidget(symbolLabel(Symbol("checkmark.circle.fill"), 14, OB::green(), statusArea_));
        statusLabel_ =
            OB::label(statusText(), Fonts::system(12, Fonts::Weight::semibold), OB::green(), statusArea_);
        area->setSpacing(5);
        area->addWidget(statusLabel_);
        break;
    }
    case PermissionStatus::partly:
    case PermissionStatus::notYet:
        // Both statuses lead to the same action, which looks up for itself what is still to be
        // asked.
        addButton(statusText(), true);
        break;
    case PermissionStatus::denied:
        statusLabel_ = OB::label(statusText(), Fonts::system(11.5, Fonts::Weight::medium), OB::tertiaryText(),
                                 statusArea_);
        area->addWidget(statusLabel_);
        // Our own consent can be given again here; a device the system
        // refuses has no settings page to send the user to.
        if (action_) addButton(QStringLiteral("Allow"), false);
        break;
    case PermissionStatus::onFirstUse:
    case PermissionStatus::unavailable:
    case PermissionStatus::notNeeded:
        statusLabel_ = new OBCapsuleLabel(statusText(), OB::tertiaryText(), std::nullopt, statusArea_);
        area->addWidget(statusLabel_);
        break;
    }
    update();
}

void PermissionRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only a full grant lights the card; partly allowed looks like not allowed here and differs in
    // the button's text.
    OBCard::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), status_ == PermissionStatus::granted,
                  OB::green(), 0);
    const QRectF tile(12, height() / 2.0 - 18, 36, 36);
    QPainterPath shape;
    shape.addRoundedRect(tile, 10, 10);
    QColor fill = color_;
    fill.setAlphaF(0.15f);
    p.fillPath(shape, fill);
    drawSymbol(p, symbol_, tile, 15, color_);
}

// MARK: permissions step

PermissionStatus PermissionsStep::calendarStatus(Access calendar, Access reminders) {
    // No calendar service answering: nothing to allow here.
    if (calendar == Access::unavailable || reminders == Access::unavailable)
        return PermissionStatus::unavailable;
    // With calendar granted, reminders decide: granted gives granted, not yet asked gives partly,
    // and refused gives denied, although half of the access is there.
    if (calendar == Access::granted) {
        if (reminders == Access::granted) return PermissionStatus::granted;
        return reminders == Access::notAsked ? PermissionStatus::partly : PermissionStatus::denied;
    }
    // Calendar not asked yet: partly if reminders are already granted, otherwise notYet. That
    // includes refused reminders, since a first question is still open.
    if (calendar == Access::notAsked)
        return reminders == Access::granted ? PermissionStatus::partly : PermissionStatus::notYet;
    // Calendar refused.
    if (reminders == Access::notAsked) return PermissionStatus::notYet;
    // Calendar is refused and reminders have been answered. Even granted reminders end up as
    // denied here, and the row then offers "Allow" to ask for the calendar again.
    return PermissionStatus::denied;
}

PermissionsStep::PermissionsStep(PortedEventStore* events, std::unique_ptr<CameraBackend> camera,
                                 QWidget* parent)
    : OnboardingStepView(parent), events_(events), cameraBackend_(std::move(camera)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header =
        new StepHeader(QStringLiteral("A few optional permissions"),
                       QStringLiteral("Quorvel works without them. Allow only what you'll use; Linux asks "
                                      "once and you can change it later in system settings."),
                       this);
    header->setMinimumHeight(header->sizeHint().height() + 4);
    column->addWidget(header);
    auto* rows = new QVBoxLayout();
    rows->setContentsMargins(64, 26, 64, 0);
    rows->setSpacing(10);
    calendars_ = new PermissionRow(
        Symbol("calendar"), QColor(255, 69, 58), QStringLiteral("Calendar & Reminders"),
        QStringLiteral("Today's events and your reminders in the notch. Nothing leaves this computer."),
        [this] { calendarAction(); }, this);
    camera_ = new PermissionRow(
        Symbol("camera.fill"), QColor(172, 142, 104), QStringLiteral("Camera"),
        QStringLiteral("Mirror shows a quick look before a call. Never recorded or sent."),
        [this] { cameraAction(); }, this);
    // The empty action means this row has nothing to ask for; its status is fixed to notNeeded in
    // sync().
    players_ = new PermissionRow(
        Symbol("music.note"), QColor(255, 55, 95), QStringLiteral("Music & Spotify"),
        QStringLiteral("Now Playing controls the player. No permission is needed for it."), {}, this);
    int index = 2;
    for (PermissionRow* row : {calendars_, camera_, players_}) {
        rows->addWidget(row);
        OBAppear::attach(row, index++);
    }
    column->addLayout(rows);
    auto* footerBox = new QWidget(this);
    auto* footer = new QHBoxLayout(footerBox);
    footer->setContentsMargins(0, 16, 0, 0);
    footer->setSpacing(6);
    footer->addStretch(1);
    footer->addWidget(symbolLabel(Symbol("arrow.uturn.backward.circle"), 12, OB::tertiaryText(), footerBox));
    footer->addWidget(OB::label(QStringLiteral("Skipped one? Each tool offers it again when you open it."),
                                Fonts::system(11.5), OB::tertiaryText(), footerBox));
    footer->addStretch(1);
    OBAppear::attach(footerBox, 5);
    column->addWidget(footerBox);
    column->addStretch(1);

    if (events_) {
        // The access at the start is the baseline for spotting a change, so it has to be read
        // before the first signal is handled.
        lastCalendar_ = events_->calendarAccess();
        connect(events_, &PortedEventStore::accessChanged, this, [this] {
            const Access calendar = events_->calendarAccess();
            const bool calendarChanged = calendar != lastCalendar_;
            lastCalendar_ = calendar;
            // One click asks for both permissions in turn. calendarAction() sets the flag and asks
            // for the calendar; once that access changes, to granted or to denied, reminders are
            // requested if they were never asked for. Comparing with lastCalendar_ ignores signals
            // that bring no new calendar answer. Both the flag and lastCalendar_ are updated
            // before the request, so a signal arriving during it cannot ask a second time.
            if (calendarChanged && askRemindersNext_ && events_->remindersAccess() == Access::notAsked) {
                askRemindersNext_ = false;
                events_->requestRemindersAccess();
            }
            sync();
        });
    }
    // Access may have been changed in the system settings while another window was in front, so
    // coming back triggers a new read. A hidden page skips it.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible()) refreshOnReturn();
    });
    readCamera();
    sync();
}

// Reduces all cameras to one answer. With no backend or no device hasCamera_ is false, and sync()
// then ignores cameraAccess_, which keeps its earlier value.
void PermissionsStep::readCamera() {
    if (!cameraBackend_) {
        hasCamera_ = false;
        return;
    }
    const std::vector<CameraDevice> devices = cameraBackend_->devices();
    hasCamera_ = !devices.empty();
    if (!hasCamera_) return;
    // Allowed when any camera can be opened by this user.
    cameraAccess_ = CameraBackend::Access::denied;
    for (const CameraDevice& device : devices) {
        // The best answer wins: authorized ends the search, notDetermined replaces denied, and
        // denied never replaces anything. Denied, notDetermined, denied gives notDetermined, so
        // the row still offers to ask.
        const CameraBackend::Access access = cameraBackend_->access(device);
        if (access == CameraBackend::Access::authorized) {
            cameraAccess_ = access;
            break;
        }
        if (access == CameraBackend::Access::notDetermined) cameraAccess_ = access;
    }
}

// Translates the stored camera state and the store's current access into row statuses. It does not
// query the camera itself, so readCamera() has to run first when a fresh answer is needed.
void PermissionsStep::sync() {
    calendars_->setStatus(events_ ? calendarStatus(events_->calendarAccess(), events_->remindersAccess())
                                  : PermissionStatus::unavailable);
    PermissionStatus camera = PermissionStatus::unavailable;
    if (hasCamera_) {
        switch (cameraAccess_) {
        case CameraBackend::Access::authorized:
            camera = PermissionStatus::granted;
            break;
        case CameraBackend::Access::notDetermined:
            camera = PermissionStatus::notYet;
            break;
        case CameraBackend::Access::denied:
            camera = PermissionStatus::denied;
            break;
        }
    }
    camera_->setStatus(camera);
    players_->setStatus(PermissionStatus::notNeeded);
}

// Unasked questions come before refused ones. With calendar refused and reminders unasked, the
// first click asks for reminders, and a later one asks for the calendar again.
void PermissionsStep::calendarAction() {
    if (!events_) return;
    const Access calendar = events_->calendarAccess();
    const Access reminders = events_->remindersAccess();
    if (calendar == Access::notAsked) {
        // Set before the request, so that an answer delivered during the call already finds the
        // flag.
        askRemindersNext_ = true;
        events_->requestCalendarAccess();
    } else if (reminders == Access::notAsked) {
        events_->requestRemindersAccess();
    } else if (calendar == Access::denied) {
        events_->requestCalendarAccess();
    } else {
        // What is left for a click to reach here is a granted calendar with refused reminders, so
        // reminders are asked for again.
        events_->requestRemindersAccess();
    }
    sync();
}

void PermissionsStep::cameraAction() {
    // Devices can have been plugged in or changed since the last read, so the decision is made on
    // fresh data.
    readCamera();
    if (!cameraBackend_ || !hasCamera_) return;
    // Only an undecided camera is asked for. For a refused one the click just shows the newly read
    // state, which picks up access granted elsewhere in the meantime.
    if (cameraAccess_ != CameraBackend::Access::notDetermined) {
        sync();
        return;
    }
    // The answer may arrive after this page is gone, so the callback holds a guarded pointer that
    // becomes null with the page. It ignores the bool it is given and reads the access again,
    // because the row sums up all cameras.
    QPointer<PermissionsStep> self(this);
    cameraBackend_->requestAccess([self](bool) {
        if (!self) return;
        self->readCamera();
        self->sync();
    });
}

// The store is refreshed before sync() reads it. An access change that comes in later still
// reaches the rows through accessChanged. Events and reminders are reloaded too, as access granted
// outside makes new data readable.
void PermissionsStep::refreshOnReturn() {
    readCamera();
    if (events_) {
        events_->refreshAccess();
        events_->reloadEvents();
        events_->reloadReminders();
    }
    sync();
}

// MARK: install

void installSetupSteps() {
    OnboardingStepViews::install(OnboardingStep::welcome, [](const StepContext& context, QWidget* parent) {
        return new WelcomeStep(context, parent);
    });
    OnboardingStepViews::install(OnboardingStep::mac, [](const StepContext& context, QWidget* parent) {
        // The settings are dereferenced without a test, so a context for this step must carry
        // them; the alerts link and the event store may be null.
        return new YourComputerStep(*context.settings, screenHasNotch(), parent);
    });
    OnboardingStepViews::install(OnboardingStep::agents, [](const StepContext& context, QWidget* parent) {
        return new AgentsStep(context.alerts, parent);
    });
    OnboardingStepViews::install(OnboardingStep::permissions, [](const StepContext& context,
                                                                 QWidget* parent) {
        // A context can bring its own camera factory; without one the system's backend is used.
        // The page takes ownership of the backend.
        std::unique_ptr<CameraBackend> camera = context.camera ? context.camera() : CameraBackend::system();
        return new PermissionsStep(context.events, std::move(camera), parent);
    });
    // Complete and wired, though the flow leaves the assistant's page out.
    // Without the assistant's settings there is no page to show.
    OnboardingStepViews::install(OnboardingStep::halvo,
                                 [](const StepContext& context, QWidget* parent) -> OnboardingStepView* {
                                     if (!context.voice) return nullptr;
                                     return new HalvoStep(*context.voice, {}, parent);
                                 });
}

} // namespace Quorvel
