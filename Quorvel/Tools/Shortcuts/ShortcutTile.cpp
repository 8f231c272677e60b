/*
 * Draws one shortcut tile as a stack of child widgets and animates it between its states. A change
 * of state or of hover ends in refresh(), which works out the status line, mark, accessory and
 * tint and gives them to springs as targets. As a spring moves, its callback repaints the layers
 * that depend on it, and these read the tile's fields while painting. The fields therefore have to
 * be current before a layer is updated. RunSweep is a widget of its own with a looping animation,
 * switched on and off by refresh().
 */
#include "Quorvel/Tools/Shortcuts/ShortcutTile.h"
#include "Quorvel/Foundation/QtText.h"

#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/Spinner.h"
#include "QuorvelKit/Shortcuts/ShortcutNames.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quorvel {

namespace {

// The accessory side is shared by the mark, the pin button and the text width, so the text always
// stops short of whatever stands at the right.
constexpr double kIconSide = 32;
constexpr double kAccessorySide = 22;

QRectF iconRect(const QRect& tile) {
    // Centred in the height: in a tile 58 high the icon starts at y = (58 - 32) / 2 = 13 and ends
    // at x = 41.
    return QRectF(9, (tile.height() - kIconSide) / 2, kIconSide, kIconSide);
}

QPainterPath tileShape(const QRectF& r) {
    QPainterPath path;
    path.addRoundedRect(r, ShortcutTile::kCornerRadius, ShortcutTile::kCornerRadius);
    return path;
}

// Up to two lines of `text` in `width`, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, double width) {
    // Lays out at most two lines. After the loop, start is the position in the text where the last
    // line begins, which the cut below relies on.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int start = 0;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        start = line.textStart();
        lines.push_back(text.mid(start, line.textLength()).trimmed());
    }
    layout.endLayout();
    // Text is left over after the second line, so everything from that line's start is elided
    // again as one piece and fills the full width. A trailing space also passes this test, as the
    // lines are trimmed, but a rest that fits comes back uncut.
    if (lines.size() == 2 && start + lines.back().size() < text.size()) {
        const QString rest = text.mid(start).trimmed();
        lines.back() = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
    }
    return lines;
}

} // namespace

// ---- RunSweep

class RunSweep::Loop : public Animation {
public:
    explicit Loop(RunSweep& sweep) : sweep_(sweep) {}
    void start() {
        // A run that starts while the light of the last one is still fading out carries on from
        // where the light is instead of jumping back to the left.
        if (isAnimating()) return;
        startedAt_ = driver().now();
        startTicking();
    }
    void stop() { stopTicking(); }

private:
    bool step(double now) override {
        // The share of the current period, 0 up to 1. After 0.575 s t is 0.5, eased is 0.5 and the
        // phase is -0.6 + 0.5 * 1.65 = 0.225.
        const double t = std::fmod(now - startedAt_, kPeriod) / kPeriod;
        const double eased = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; // ease in and out
        // The band is 0.55 of the width, so at -0.6 it ends left of the tile and at 1.05 it begins
        // right of it. Both ends are out of sight, which hides the jump back when the period
        // starts over.
        sweep_.phase_ = -0.6 + eased * (1.05 + 0.6);
        sweep_.update();
        return true;
    }
    // Parks the light at the same 0.2 that setRunning() uses under reduced motion, so it stays
    // visible but still.
    void finishNow() override {
        stopTicking();
        sweep_.phase_ = 0.2;
        sweep_.update();
    }
    RunSweep& sweep_;
    double startedAt_ = 0;
};

RunSweep::RunSweep(QWidget* parent) : QWidget(parent), loop_(std::make_unique<Loop>(*this)) {
    // The sweep covers the whole tile, so the mouse has to pass through it for clicks and hover to
    // reach the tile.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    presence_.setOnChange([this] { update(); });
    // The spring also settles at the end of the fade-in, hence the test: the light is put away
    // after a fade-out alone.
    presence_.setOnSettled([this] {
        if (!running_) {
            // Faded out: the light stops and goes.
            loop_->stop();
            phase_ = -0.6;
            hide();
        }
    });
}

double RunSweep::presence() const {
    // A spring can overshoot its target, while the painter's opacity has to stay within 0 and 1.
    return std::clamp(presence_.value(), 0.0, 1.0);
}

RunSweep::~RunSweep() = default;

void RunSweep::setColor(const QColor& color) {
    color_ = color;
    update();
}

// The light fades in and out with the run spring, sweeping all the while.
void RunSweep::setRunning(bool running) {
    // The tile calls this on each refresh, also when just the hover changed, so an unchanged value
    // must leave the fade alone.
    if (running == running_) return;
    running_ = running;
    // The target comes before the branches because the last one asks whether the spring is moving.
    // If no fade is under way by then, the light is put away there rather than left to the settled
    // callback.
    presence_.setTarget(running ? 1 : 0, Motion::kAppear);
    if (running) {
        show();
        if (AnimationDriver::shared().reduceMotion())
            phase_ = 0.2;
        else
            loop_->start();
    } else if (!presence_.isAnimating()) {
        loop_->stop();
        phase_ = -0.6;
        hide();
    }
    update();
}

// Paints a soft vertical band and a short bright line at the bottom edge, both placed from the
// phase. At 170 wide and phase 0.2 the band runs from 34 to 127.5 and the line starts at 54.4 and
// is 51 long.
void RunSweep::paintEvent(QPaintEvent*) {
    const double shown = presence();
    if (shown <= 0) return;
    QPainter p(this);
    p.setOpacity(shown);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip keeps the band and the line inside the tile's rounded corners.
    p.setClipPath(tileShape(QRectF(rect())));
    const double w = width(), h = height();
    const double x = phase_ * w;
    const double bandWidth = 0.55 * w;
    QLinearGradient band(x, 0, x + bandWidth, 0);
    band.setColorAt(0, Theme::withOpacity(color_, 0));
    band.setColorAt(0.5, Theme::withOpacity(color_, 0.28));
    band.setColorAt(1, Theme::withOpacity(color_, 0));
    p.fillRect(QRectF(x, 0, bandWidth, h), band);
    const QRectF line(x + 0.12 * w, h - 2, 0.3 * w, 2);
    if (Theme::isNeon()) {
        // The glow goes under the line, the wide faint layer first: radius 4 adds 2 pixels on each
        // side at opacity 0.175, then radius 2 adds 1 pixel at 0.375.
        for (const auto& [opacity, radius] : {std::pair{0.35, 4.0}, std::pair{0.75, 2.0}}) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::withOpacity(color_, opacity * 0.5));
            p.drawRoundedRect(line.adjusted(-radius / 2, -radius / 2, radius / 2, radius / 2), 1 + radius / 2,
                              1 + radius / 2);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawRoundedRect(line, 1, 1);
}

// ---- the tile's parts

class ShortcutTile::Face : public QWidget {
public:
    explicit Face(ShortcutTile& tile) : QWidget(&tile), tile_(tile) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF icon = iconRect(rect());
        const bool minimal = Theme::isMinimal();
        QLinearGradient fill(icon.topLeft(), icon.bottomRight());
        fill.setColorAt(0, Theme::withOpacity(tile_.color_, minimal ? 0.16 : 0.95));
        fill.setColorAt(1, Theme::withOpacity(tile_.color_, minimal ? 0.08 : 0.6));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(icon, 9, 9);
        const QColor shadow(0, 0, 0, 77);
        // A name without a symbol shows its letter instead. Either one is drawn twice, the shadow
        // one pixel lower and first, so that the glyph lies on top.
        if (tile_.symbol_) {
            const Symbol symbol = Symbol::namedOrFallback(*tile_.symbol_);
            Icons::draw(p, symbol, icon.translated(0, 1), 14, shadow);
            Icons::draw(p, symbol, icon, 14, Palette::text());
        } else {
            p.setFont(Fonts::system(15, Fonts::Weight::bold, Fonts::Design::rounded));
            p.setPen(shadow);
            p.drawText(icon.translated(0, 1), Qt::AlignCenter, tile_.letter_);
            p.setPen(Palette::text());
            p.drawText(icon, Qt::AlignCenter, tile_.letter_);
        }

        const double left = icon.right() + 9;
        // Room for the accessory is set aside even while none shows, so the name doesn't wrap anew
        // when the pin or spinner appears. At 170 wide this leaves 170 - 50 - 9 - 22 - 4 = 85; the
        // floor of 10 keeps the width positive in a very narrow tile.
        const double textWidth = std::max(10.0, width() - left - 9 - kAccessorySide - 4);
        QFont nameFont = Fonts::system(12, Fonts::Weight::semibold);
        QStringList lines = twoLines(tile_.name_, nameFont, textWidth);
        // Shrink to 90 % before cutting, as long as that makes it fit.
        if (lines.size() == 2 && lines.back().endsWith(QChar(0x2026))) {
            QFont smaller = Fonts::system(12 * 0.9, Fonts::Weight::semibold);
            const QStringList fitted = twoLines(tile_.name_, smaller, textWidth);
            nameFont = smaller;
            lines = fitted;
        }
        const QFont statusFont = Fonts::system(10, Fonts::Weight::medium);
        const QFontMetricsF nm(nameFont), sm(statusFont);
        // Name lines, a gap of one pixel and the status line are centred as one block, so a name
        // of one line sits lower than one of two.
        const double block = nm.height() * lines.size() + 1 + sm.height();
        double y = (height() - block) / 2;
        p.setFont(nameFont);
        p.setPen(Palette::text());
        for (const QString& line : lines) {
            p.drawText(QPointF(left, y + nm.ascent()), line);
            y += nm.height();
        }
        y += 1;
        // A new status cross-fades with the one before.
        p.setFont(statusFont);
        // Old and new text share one baseline, with opacities that add up to 1. The first status
        // has nothing before it, so the empty check skips the old half.
        const double change = tile_.statusChange();
        if (change < 1 && !tile_.statusBefore_.isEmpty()) {
            p.setOpacity(1 - change);
            p.setPen(tile_.statusColorBefore_);
            p.drawText(QPointF(left, y + sm.ascent()), tile_.statusBefore_);
        }
        p.setOpacity(change);
        p.setPen(tile_.statusColor_);
        p.drawText(QPointF(left, y + sm.ascent()), tile_.status_);
        p.setOpacity(1);

        // The mark fades in growing from 0.3 of its size, bounces as the
        // outcome arrives, and fades out shrinking.
        const double shown = tile_.markPresence();
        // Reads markOutcome_, not outcome_: the latter is already empty while the mark fades out.
        if (tile_.markOutcome_ && shown > 0) {
            const QRectF mark(width() - 9 - kAccessorySide, (height() - kAccessorySide) / 2, kAccessorySide,
                              kAccessorySide);
            const bool ok = *tile_.markOutcome_;
            const QColor color = ok ? (minimal ? Palette::text() : Palette::up()) : Palette::down();
            const double scale = tile_.markScale();
            p.save();
            p.setOpacity(shown);
            // Moving the origin to the mark's centre and back makes it grow and shrink in place
            // instead of from the tile's corner.
            p.translate(mark.center());
            p.scale(scale, scale);
            p.translate(-mark.center());
            Icons::draw(p, ok ? Symbol("checkmark.circle.fill") : Symbol("xmark.circle.fill"), mark, 16,
                        color);
            p.restore();
        }
    }

private:
    ShortcutTile& tile_;
};

// The outline that goes with an outcome. It is a widget apart from the face because it has to lie
// above the sweep, while the face lies below it.
class ShortcutTile::Border : public QWidget {
public:
    explicit Border(ShortcutTile& tile) : QWidget(&tile), tile_(tile) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The border comes and goes with the mark.
        QColor color;
        if (tile_.markOutcome_) {
            if (*tile_.markOutcome_)
                color = Theme::isMinimal() ? Theme::white(0.8) : Theme::withOpacity(Palette::up(), 0.8);
            else
                color = Theme::withOpacity(Palette::down(), 0.8);
            // The colour's own alpha is multiplied by the mark's presence: 0.8 at half presence
            // gives 0.4. Without an outcome so far the colour stays invalid and nothing is drawn.
            color.setAlphaF(float(color.alphaF() * tile_.markPresence()));
        }
        if (!color.isValid() || color.alphaF() <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color, 1.2));
        p.setBrush(Qt::NoBrush);
        // The inset of 0.6 is half the pen's width, which keeps the whole stroke inside the
        // widget.
        p.drawPath(tileShape(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6)));
    }

private:
    ShortcutTile& tile_;
};

// The card surface: its hover follows the pointer with the press spring,
// and its tint (the neon border) comes and goes with the tile's state.
class ShortcutTile::Surface : public QWidget {
public:
    explicit Surface(ShortcutTile& tile) : QWidget(&tile), tile_(tile) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        const double tint = tile_.tintAmount();
        const double hover = tile_.hoverAmount();
        // Between the two looks both cards are painted, the plain one at 1 - tint and the tinted
        // one over it at tint. At either end one of them is skipped.
        if (tint < 1) {
            p.setOpacity(1 - tint);
            CardBackground::paint(p, r, std::nullopt, hover);
        }
        if (tint > 0) {
            p.setOpacity(tint);
            CardBackground::paint(p, r, tile_.color_, hover);
        }
    }

private:
    ShortcutTile& tile_;
};

// The pin at the right of the tile, with an action of its own. What it shows follows the tile's
// pinned_, so the tile calls refresh() here after a change.
class ShortcutTile::PinButton : public Component {
public:
    PinButton(ShortcutTile& tile, std::function<void()> onPin) : Component(&tile), tile_(tile) {
        setPressStyle(PressStyle::pressable());
        setAction(std::move(onPin));
        setFixedSize(int(kAccessorySide), int(kAccessorySide));
    }
    void refresh() {
        // The text names what a click would do, not the present state, and the accessible name is
        // taken from it so that the two agree.
        setToolTip(tile_.pinned_ ? QStringLiteral("Unpin") : QStringLiteral("Pin to top"));
        setAccessibleName(toolTip());
        update();
    }

protected:
    void paint(QPainter& p) override {
        const QRectF r(rect());
        // The disc follows the hover of the whole tile, so a pinned tile away from the pointer
        // shows the bare pin.
        if (tile_.isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::white(0.08));
            p.drawEllipse(r);
        }
        const QColor color = tile_.pinned_ ? tile_.color_ : Palette::tertiary();
        p.save();
        p.translate(r.center());
        // An unpinned pin is tilted by 35 degrees around its centre; a pinned one stands upright.
        if (!tile_.pinned_) p.rotate(35);
        p.translate(-r.center());
        Icons::draw(p, tile_.pinned_ ? Symbol("pin.fill") : Symbol("pin"), r, 10.5, color);
        p.restore();
    }

private:
    ShortcutTile& tile_;
};

// ---- the tile

QColor ShortcutTile::colorFor(const QString& name) {
    // Under minimal all names share the text colour. Otherwise the hue is worked out from the name
    // alone, so a name keeps its colour; it comes in degrees and is scaled to 0 … 1, 180 becoming
    // 0.5.
    if (Theme::isMinimal()) return Palette::text();
    const double saturation = Theme::isNeon() ? 0.72 : 0.6;
    const int hue = QuorvelKit::ShortcutNames::hue(name.toStdString());
    return QColor::fromHsvF(hue / 360.0, saturation, 1.0, 1.0);
}

ShortcutTile::ShortcutTile(QString name, QColor color, std::function<void()> onRun,
                           std::function<void()> onPin, QWidget* parent)
    : Component(parent), name_(std::move(name)), color_(color), onRun_(std::move(onRun)) {
    // Reads name_ because the parameter of nearly the same name has been moved from by now.
    const std::string utf8 = name_.toStdString();
    if (const auto symbol = QuorvelKit::ShortcutNames::symbol(utf8)) symbol_ = std::string(*symbol);
    letter_ = QString::fromStdString(QuorvelKit::ShortcutNames::initial(utf8));
    setFixedHeight(kHeight);
    setMinimumWidth(10);
    setToolTip(plainTooltip(QStringLiteral("Run ") + name_));
    setAccessibleName(name_);
    setPressStyle(PressStyle::none());
    // Looks at running_ at the moment of the click, so a tile built once ignores clicks during any
    // later run.
    setAction([this] {
        if (!running_ && onRun_) onRun_();
    });
    // Siblings stack in the order they are made: card, face, sweep, border, then the spinner and
    // the pin. Changing the order changes what covers what.
    background_ = new Surface(*this);
    face_ = new Face(*this);
    sweep_ = new RunSweep(this);
    sweep_->setColor(color_);
    border_ = new Border(*this);
    spinner_ = new Spinner(this);
    spinner_->setFixedSize(16, 16);
    spinner_->hide();
    auto* pin = new PinButton(*this, std::move(onPin));
    pin_ = pin;
    pin_->hide();
    // Each callback repaints just the layers that read its value; the mark concerns both the face
    // and the border.
    statusChange_.setOnChange([this] { face_->update(); });
    markBounce_.setOnChange([this] { face_->update(); });
    markShown_.setOnChange([this] {
        face_->update();
        border_->update();
    });
    tint_.setOnChange([this] { background_->update(); });
    // Settling needs a call too: accessoriesMoved() sets a partial opacity while a spring moves
    // and drops it once the spring is at rest.
    for (SpringValue* shown : {&spinnerShown_, &pinShown_}) {
        shown->setOnChange([this] { accessoriesMoved(); });
        shown->setOnSettled([this] { accessoriesMoved(); });
    }
    // Has to come after all the children exist, as it uses them. It also sets the targets that the
    // loop below jumps to.
    refresh(Motion::kAppear);
    // A tile is built in its state: nothing fades in at first.
    for (SpringValue* value : {&statusChange_, &markShown_, &spinnerShown_, &pinShown_, &tint_})
        value->setValue(value->target());
    // At 1 the bounce adds nothing to the mark's scale, so the tile starts without one.
    markBounce_.setValue(1);
    accessoriesMoved();
}

ShortcutTile::~ShortcutTile() = default;

// Takes the three parts of the state at once, so that a run ending with an outcome is one
// transition and not two.
void ShortcutTile::setState(bool pinned, bool running, std::optional<bool> outcome) {
    if (pinned == pinned_ && running == running_ && outcome == outcome_) return;
    pinned_ = pinned;
    running_ = running;
    outcome_ = outcome;
    refresh(Motion::kAppear);
}

double ShortcutTile::statusChange() const {
    return std::clamp(statusChange_.value(), 0.0, 1.0);
}
double ShortcutTile::markPresence() const {
    return std::clamp(markShown_.value(), 0.0, 1.0);
}
double ShortcutTile::markScale() const {
    // 0.3 of its size while hidden; the bounce swells it and lets it settle.
    const double grown = 0.3 + 0.7 * markShown_.value();
    // The presence goes in unclamped, so a spring's overshoot shows in the size, while the bounce
    // is held to 0 … 1. With the mark fully shown, b = 0.5 gives 1 + 0.3 * 1 * 0.5 = 1.15, and
    // both ends give 1.
    const double b = std::clamp(markBounce_.value(), 0.0, 1.0);
    return grown * (1 + 0.3 * std::sin(std::numbers::pi * b) * (1 - b));
}
double ShortcutTile::spinnerPresence() const {
    return std::clamp(spinnerShown_.value(), 0.0, 1.0);
}
double ShortcutTile::pinPresence() const {
    return std::clamp(pinShown_.value(), 0.0, 1.0);
}
double ShortcutTile::tintAmount() const {
    return std::clamp(tint_.value(), 0.0, 1.0);
}

// A run comes before an outcome, and an outcome before the pin. statusColor() keeps the same order
// so that text and colour match.
QString ShortcutTile::statusText() const {
    if (running_) return QStringLiteral("Running…");
    if (outcome_) return *outcome_ ? QStringLiteral("Done") : QStringLiteral("Failed");
    return pinned_ ? QStringLiteral("Pinned") : QStringLiteral("Click to run");
}

QColor ShortcutTile::statusColor() const {
    if (running_) return color_;
    if (outcome_) return *outcome_ ? Palette::up() : Palette::down();
    return Palette::tertiary();
}

// The colour at full presence; the border widget applies the fade itself. Without an outcome it is
// the tile's colour at zero opacity.
QColor ShortcutTile::borderColor() const {
    if (!outcome_) return Theme::withOpacity(color_, 0);
    if (*outcome_) return Theme::isMinimal() ? Theme::white(0.8) : Theme::withOpacity(Palette::up(), 0.8);
    return Theme::withOpacity(Palette::down(), 0.8);
}

// At most one thing stands at the right. An outcome wins even over hover, so the pin can't be
// reached until the outcome is cleared.
QString ShortcutTile::accessory() const {
    if (outcome_) return QStringLiteral("mark");
    if (running_) return QStringLiteral("spinner");
    if (isHovered() || pinned_) return QStringLiteral("pin");
    return {};
}

void ShortcutTile::refresh(QuorvelKit::Spring spring) {
    const QString status = statusText();
    if (status != status_) {
        // The old text and colour are saved before they are overwritten, and statusColor_ is
        // renewed after this block for the same reason. A change of colour alone starts no
        // cross-fade.
        statusBefore_ = status_;
        statusColorBefore_ = statusColor_;
        status_ = status;
        statusChange_.setValue(0);
        statusChange_.setTarget(1, spring);
    }
    statusColor_ = statusColor();

    if (outcome_) {
        if (outcome_ != markOutcome_) {
            // A new outcome: the mark bounces once.
            markBounce_.setValue(0);
            markBounce_.animateTo(1, 0.5, QuorvelKit::TimingCurve::linear());
        }
        // Set while there is an outcome and not reset afterwards, so the mark and border still
        // know what to draw as they fade out.
        markOutcome_ = outcome_;
    }
    markShown_.setTarget(outcome_ ? 1 : 0, spring);

    const QString kind = accessory();
    // With "mark" or nothing at the right both targets become 0, so a spinner fades out while the
    // mark fades in.
    spinnerShown_.setTarget(kind == QStringLiteral("spinner") ? 1 : 0, spring);
    pinShown_.setTarget(kind == QStringLiteral("pin") ? 1 : 0, spring);
    static_cast<PinButton*>(pin_)->refresh();
    tint_.setTarget(isHovered() || running_ || pinned_ ? 1 : 0, spring);
    sweep_->setRunning(running_);
    setAccessibleDescription(statusText());
    // Called directly as well as by the springs, because the pin has to start or stop taking
    // clicks at once, before any spring has moved.
    accessoriesMoved();
    face_->update();
    border_->update();
    background_->update();
    update();
}

// The spinner and the pin button fade in and out; each shows while any of
// it is left and takes clicks only while it is wanted.
void ShortcutTile::accessoriesMoved() {
    const QString kind = accessory();
    const std::pair<QWidget*, const SpringValue*> parts[] = {{spinner_, &spinnerShown_}, {pin_, &pinShown_}};
    for (const auto& [widget, shown] : parts) {
        const double amount = std::clamp(shown->value(), 0.0, 1.0);
        // At the start of a fade-in the amount is still 0, so the target counts too; otherwise the
        // part would stay hidden.
        widget->setVisible(amount > 0 || shown->target() > 0);
        GrabbedTransition::Frame frame;
        // A resting part keeps the default frame. It is then looked up with find(), which may give
        // nothing, hence the null check.
        if (shown->isAnimating()) frame.opacity = amount;
        GrabbedTransition* t =
            frame.atRest() ? GrabbedTransition::find(widget) : GrabbedTransition::of(widget);
        if (t) t->setFrame(this, frame);
    }
    // While the pin fades out, a click on it already goes through to the tile.
    pin_->setAttribute(Qt::WA_TransparentForMouseEvents, kind != QStringLiteral("pin"));
}

void ShortcutTile::resizeEvent(QResizeEvent* event) {
    Component::resizeEvent(event);
    for (QWidget* layer : {static_cast<QWidget*>(background_), static_cast<QWidget*>(face_),
                           static_cast<QWidget*>(sweep_), static_cast<QWidget*>(border_)})
        layer->setGeometry(rect());
    // For a tile of 170 by 58 this puts the pin at 139, 18. The spinner is 16 wide in a place of
    // 22, so 3 more on each axis centres it.
    const int right = width() - 9 - int(kAccessorySide);
    const int middle = (height() - int(kAccessorySide)) / 2;
    pin_->move(right, middle);
    spinner_->move(right + 3, middle + 3);
    pin_->raise();
}

// The base class goes first because refresh() reads isHovered().
void ShortcutTile::enterEvent(QEnterEvent* event) {
    Component::enterEvent(event);
    refresh(Motion::kPress);
}

void ShortcutTile::leaveEvent(QEvent* event) {
    Component::leaveEvent(event);
    refresh(Motion::kPress);
}

// Left empty because the child layers draw everything.
void ShortcutTile::paint(QPainter&) {}

} // namespace Quorvel
