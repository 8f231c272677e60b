/*
 * Supplies the colours, button behaviour and small painted widgets that onboarding steps are built
 * from. Animated widgets follow one pattern: an event sets a target on a spring or timed value,
 * the value's change callback asks for a repaint or updates a transition, and painting reads the
 * value as it then stands. Entrance effects start when their widget is shown and play once.
 * Buttons built on OBButtonBase paint only their face; the base adds the focus ring afterwards and
 * handles the keys.
 */
#include "Quorvel/Features/FirstRun/OnboardingKit.h"

#include "QuorvelKit/FirstRun/OnboardingSteps.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Design/Widgets/Labels.h"

#include <QEnterEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace OB {
QColor white(double opacity) {
    QColor c(255, 255, 255);
    // Opacities worked out from a spring can overshoot, so they are held to the range QColor
    // accepts.
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}
QColor rgb(std::uint32_t hex, double opacity) {
    // The shift binds tighter than the mask, so 0x39FF88 gives 57, 255 and 136. Bits above the low
    // 24 are dropped; the alpha comes from the opacity argument.
    QColor c(int(hex >> 16 & 0xFF), int(hex >> 8 & 0xFF), int(hex & 0xFF));
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}
// Also painted under the key caps and as the dark line inside focus rings, so those follow a
// change made here.
QColor background() {
    return QColor(5, 5, 6);
}
QColor primaryText() {
    return white(1);
}
QColor secondaryText() {
    return white(0.62);
}
QColor tertiaryText() {
    return white(0.38);
}
QColor surface() {
    return white(0.055);
}
QColor surfaceHover() {
    return white(0.09);
}
QColor hairline() {
    return white(0.09);
}
QColor green() {
    return QColor(57, 255, 136);
}
} // namespace OB

// A style outside the three cases falls through to white, the same as minimal.
QColor LookPalette::accent(QuorvelKit::ToolID tool) const {
    switch (style) {
    case QuorvelKit::ThemeStyle::minimal:
        return OB::white(1);
    case QuorvelKit::ThemeStyle::playful:
        return OB::rgb(QuorvelKit::accentHex(tool));
    case QuorvelKit::ThemeStyle::neon:
        return OB::rgb(QuorvelKit::neonHex(tool));
    }
    return OB::white(1);
}

// Differs from accent() under the minimal style: the tool keeps its own colour here, where
// accent() gives white.
QColor LookPalette::tint(QuorvelKit::ToolID tool) const {
    return OB::rgb(style == QuorvelKit::ThemeStyle::neon ? QuorvelKit::neonHex(tool)
                                                         : QuorvelKit::accentHex(tool));
}

void drawSymbol(QPainter& painter, Symbol symbol, const QRectF& rect, double pointSize, const QColor& color) {
    Icons::draw(painter, symbol, rect, pointSize, color);
}

// MARK: OBAppear

OBAppear* OBAppear::attach(QWidget* widget, int index, double delay) {
    // The new effect is a child of the widget and goes with it; callers may ignore the result.
    return new OBAppear(widget, QuorvelKit::OnboardingMotion::appearDelay(index, delay));
}

// Looks at direct children only, so an effect on a widget nested inside this one is not mistaken
// for its own.
OBAppear* OBAppear::of(const QWidget* widget) {
    return widget ? widget->findChild<OBAppear*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

OBAppear::OBAppear(QWidget* widget, double wait) : QObject(widget), widget_(widget), wait_(wait) {
    // A fade is not motion: it plays under Reduce Motion too; only the rise
    // is left out then.
    progress_.setMovesUnderReduceMotion(true);
    progress_.setOnChange([this] { moved(); });
    widget->installEventFilter(this);
    // Puts the starting frame on the widget at once, so it is not seen in its final place before
    // the animation begins.
    moved();
    // A widget already on screen gets no further Show event to start from.
    if (widget->isVisible()) start();
}

double OBAppear::opacity() const {
    return std::clamp(progress_.value(), 0.0, 1.0);
}

double OBAppear::offsetY() const {
    if (AnimationDriver::shared().reduceMotion()) return 0;
    // Starts 10 below its place and rises: at 0.3 it is 7 below. This is not clamped as the
    // opacity is, so an overshoot to 1.05 lifts it 0.5 above.
    return 10 * (1 - progress_.value());
}

void OBAppear::moved() {
    const GrabbedTransition::Frame frame{opacity(), QPointF(0, offsetY()), 1};
    GrabbedTransition* t = frame.atRest() ? GrabbedTransition::find(widget_) : GrabbedTransition::of(widget_);
    transition_ = t;
    if (t) t->setFrame(this, frame);
}

// Runs once for the life of the effect; hiding and showing the widget again does not replay it.
void OBAppear::start() {
    if (shown_) return;
    shown_ = true;
    progress_.setTarget(1, OB::kSpring, wait_);
}

bool OBAppear::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the widget handle its own Show event as usual.
    if (watched == widget_ && event->type() == QEvent::Show) start();
    return false;
}

// MARK: buttons

OBButtonBase::OBButtonBase(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button but a click does not take the focus, so pressing with the mouse
    // leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    scale_.setOnChange([this] { update(); });
    hover_.setOnChange([this] { update(); });
    // These only move the value; a subclass sees the press when its painting calls applyPress().
    connect(this, &QAbstractButton::pressed, this, [this] { scale_.setTarget(0.96, OB::kPressSpring); });
    connect(this, &QAbstractButton::released, this, [this] { scale_.setTarget(1, OB::kPressSpring); });
}

void OBButtonBase::enterEvent(QEnterEvent* event) {
    // The flag changes at once, while hover_ eases towards the same state for painting.
    hovered_ = true;
    hover_.setTarget(1, OB::kPressSpring);
    QAbstractButton::enterEvent(event);
}

void OBButtonBase::leaveEvent(QEvent* event) {
    hovered_ = false;
    hover_.setTarget(0, OB::kPressSpring);
    QAbstractButton::leaveEvent(event);
}

void OBButtonBase::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(event);
}

bool OBButtonBase::ringShows() const {
    return FocusVisible::ringShows(this);
}

QRectF OBButtonBase::focusRingRect() const {
    // A stroke lies half on each side of its path, so moving the path in by half the ring's width
    // keeps the whole ring inside the widget, where it is not clipped.
    const double half = Component::kFocusRingWidth / 2;
    return QRectF(rect()).adjusted(half, half, -half, -half);
}

double OBButtonBase::focusRingRadius() const {
    const QRectF ring = focusRingRect();
    const double side = std::min(ring.width(), ring.height());
    // Up to 40 on the shorter side the ring is fully round, so 32 gives 16; larger shapes such as
    // cards get a corner of 12.
    return side <= 40 ? side / 2 : 12;
}

bool OBButtonBase::event(QEvent* event) {
    // Once this is accepted, Qt sends the key on as an ordinary key press, which lands in
    // keyPressEvent(). A disabled button does not claim it, so the shortcut still works.
    if (event->type() == QEvent::ShortcutOverride && isEnabled() &&
        FocusVisible::isPressKey(static_cast<QKeyEvent*>(event))) {
        // The window's shortcuts on these keys yield to the button.
        event->accept();
        return true;
    }
    // The base call runs the subclass's paintEvent() to its end, so its painter is closed before
    // another is opened on the same widget. The ring is then drawn unscaled, even while the face
    // is pressed in.
    const bool handled = QAbstractButton::event(event);
    // The ring goes over whatever the button painted, with a line of the
    // canvas inside it, so it shows on a white face (a chosen chip, Allow)
    // as well as on a dark one.
    if (event->type() == QEvent::Paint && ringShows()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = focusRingRect();
        const double radius = focusRingRadius();
        const double w = Component::kFocusRingWidth;
        QColor canvas = OB::background();
        canvas.setAlphaF(0.85f);
        p.setPen(QPen(canvas, w));
        p.setBrush(Qt::NoBrush);
        // Moved in by one ring width, with the radius cut by the same amount, so the dark line
        // follows the inner edge of the ring at the corners. The limit at 0 covers rings whose
        // radius is smaller than their width.
        p.drawRoundedRect(ring.adjusted(w, w, -w, -w), std::max(0.0, radius - w), std::max(0.0, radius - w));
        Component::paintFocusRing(p, ring, radius);
    }
    return handled;
}

void OBButtonBase::keyPressEvent(QKeyEvent* event) {
    if (FocusVisible::isPressKey(event) && isEnabled()) {
        event->accept();
        // When this answers true the key has been used up and the button is not pressed.
        if (FocusVisible::revealInstead(this)) return;
        // Space presses as a click does, on its release; Return at once.
        if (event->key() == Qt::Key_Space) {
            QAbstractButton::keyPressEvent(event);
            return;
        }
        // Holding Return clicks once. The repeats are still accepted above, so they do not travel
        // on to the parent.
        if (!event->isAutoRepeat()) click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// The ring is drawn in the paint pass, so gaining or losing the focus needs a repaint to show.
void OBButtonBase::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    update();
}

void OBButtonBase::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    update();
}

// To be called before a subclass paints its face. Moving the centre to the origin and back makes
// the face shrink evenly: at 0.96 a button 100 wide draws 2 in from either side. The change stays
// on the painter, so whatever is drawn after it is scaled too.
void OBButtonBase::applyPress(QPainter& painter) const {
    const double s = scale_.value();
    if (s == 1) return;
    const QPointF c = QRectF(rect()).center();
    painter.translate(c);
    painter.scale(s, s);
    painter.translate(-c);
}

namespace OB {

// Only the sizes and the padding depend on `large`; the colours, halo and press are the same for
// both.
AccentButtonStyle primaryButtonStyle(bool large) {
    AccentButtonStyle style;
    style.titleSize = large ? 14.5 : 13;
    style.symbolSize = large ? 12.5 : 11;
    style.symbolSpacing = 7;
    style.symbolAfterTitle = true;
    style.padding = large ? 26 : 18;
    style.height = large ? 40 : 32;
    style.label = QColor::fromRgbF(0, 0, 0, 0.9f);
    style.fill = 0.92;
    style.hoverFill = 1;
    style.halo = AccentButtonStyle::Halo{0.10, 0.22, 8, 14};
    style.disabledOpacity = 0.4;
    style.press = PressStyle{0.96, kPressSpring, 0};
    return style;
}

namespace {
// The white capsule wears its ring just outside itself, in its halo's
// room: a white ring on its own white edge would not show.
class PrimaryButton : public AccentButton {
public:
    using AccentButton::AccentButton;

protected:
    QRectF focusRingRect() const override { return capsuleRect().adjusted(-3, -3, 3, 3); }
    // Half the ring's own height, not the capsule's, so the ends stay round at the larger size.
    double focusRingRadius() const override { return focusRingRect().height() / 2; }
};
} // namespace

AccentButton* primaryButton(const QString& title, std::optional<Symbol> symbol, bool large,
                            std::function<void()> action, QWidget* parent) {
    auto* button =
        new PrimaryButton(title, symbol, Qt::white, std::move(action), parent, primaryButtonStyle(large));
    // The size is taken once, from the title and symbol given here.
    button->setFixedSize(button->sizeHint());
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

PlainButtonStyle textButtonStyle(std::optional<Symbol> symbol, std::optional<Symbol> trailing, QColor color) {
    PlainButtonStyle style;
    style.font = Fonts::system(12.5, Fonts::Weight::medium);
    style.color = color;
    // Pressing keeps the resting colour and is told by the scale; hovering is what brightens the
    // text.
    style.pressedColor = color;
    style.hoverColor = primaryText();
    style.hoverFill = 0.07;
    style.symbol = symbol;
    style.trailing = trailing;
    style.padding = 10;
    style.height = 30;
    style.pressScale = 0.96;
    return style;
}

PlainButton* textButton(const QString& title, std::optional<Symbol> symbol, std::optional<Symbol> trailing,
                        QColor color, QWidget* parent) {
    auto* button = new PlainButton(title, textButtonStyle(symbol, trailing, color), parent);
    button->setFixedSize(button->sizeHint());
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = plainTextLabel(text, font, color, parent);
    label->setAccessibleName(text);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QLabel* styledLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // The alpha goes in as 0 to 255, not as a fraction: secondaryText(), white at 0.62, becomes
    // rgba(255,255,255,158).
    label->setStyleSheet(QStringLiteral("background: transparent; color: rgba(%1,%2,%3,%4);")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(color.alpha()));
    label->setAccessibleName(text);
    return label;
}
} // namespace OB

// MARK: key caps

KeyCapsView::KeyCapsView(std::vector<QString> keys, QWidget* parent)
    : QWidget(parent), keys_(std::move(keys)) {
    // Read as one element, whatever the caps say.
    setAccessibleName(QStringLiteral("Shortcut Control Alt Super Space"));
    setFixedSize(sizeHint());
}

std::vector<QString> KeyCapsView::split(const QString& shortcut) {
    std::vector<QString> caps;
    for (const std::string& cap : QuorvelKit::KeyCaps::split(shortcut.toStdString()))
        caps.push_back(QString::fromStdString(cap));
    return caps;
}

// The one source of the caps' geometry, for both the size and the painting. The font here has to
// match the one in paintEvent(), or the text would no longer fit its cap.
std::vector<QRectF> KeyCapsView::capRects() const {
    const QFont font = Fonts::system(12, Fonts::Weight::semibold, Fonts::Design::rounded);
    const QFontMetricsF fm(font);
    std::vector<QRectF> rects;
    double x = 0;
    for (const QString& key : keys_) {
        // Counts code points, not UTF-16 units: a symbol stored as a surrogate pair has size 2 but
        // is one character and gets no padding, while "Space" gets 9 on either side.
        const double padding = key.size() >= 2 && key.toUcs4().size() >= 2 ? 9 : 0;
        // A narrow letter stays at the minimum of 26; a word measuring 32.5 gives 50.5.
        const double w = std::max(26.0, fm.horizontalAdvance(key) + 2 * padding);
        rects.emplace_back(x, 0, w, 24);
        x += w + 4;
    }
    return rects;
}

QSize KeyCapsView::sizeHint() const {
    const auto rects = capRects();
    // The right edge of the last cap, so the gap of 4 after it is not counted: two caps of 26 give
    // 56. No keys give a width of 0.
    const double w = rects.empty() ? 0 : rects.back().right();
    return QSize(int(std::ceil(w)), 26); // 1.5 for the drop edge
}

void KeyCapsView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = Fonts::system(12, Fonts::Weight::semibold, Fonts::Design::rounded);
    const auto rects = capRects();
    // Painted from the bottom up: drop edge, face, outlines, then the key. capRects() returns one
    // rectangle per key in the same order, so the index fits both.
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const QRectF r = rects[i];
        QPainterPath cap;
        cap.addRoundedRect(r, 6, 6);
        QColor shadow(0, 0, 0);
        shadow.setAlphaF(0.5f);
        p.fillPath(cap.translated(0, 1.5), shadow);
        QLinearGradient face(r.topLeft(), r.bottomLeft());
        face.setColorAt(0, OB::white(0.14));
        face.setColorAt(1, OB::white(0.07));
        // The face over the canvas colour, so the drop edge shows only below.
        p.fillPath(cap, OB::background());
        p.fillPath(cap, face);
        p.setPen(QPen(OB::white(0.14), 1));
        p.drawPath(QPainterPath(cap).translated(0, 0));
        QPainterPath inner;
        inner.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        p.setPen(QPen(OB::white(0.14), 1));
        p.drawPath(inner);
        p.setFont(font);
        p.setPen(OB::primaryText());
        p.drawText(r, Qt::AlignCenter, keys_[i]);
    }
}

// MARK: card

void OBCard::paint(QPainter& p, const QRectF& rect, bool selected, const QColor& tint, double hover) {
    // Saved and restored, so the caller's pen, brush and hints are as before when this returns.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, 14, 14);
    QColor fill;
    if (selected) {
        fill = tint;
        fill.setAlphaF(0.09f);
    } else {
        // Runs between the opacities of surface() and surfaceHover(): a hover of 0.5 gives 0.0725.
        // A selected card ignores the hover and keeps its tint.
        fill = OB::white(0.055 + (0.09 - 0.055) * std::clamp(hover, 0.0, 1.0));
    }
    p.fillPath(shape, fill);
    QColor edge = selected ? tint : OB::hairline();
    if (selected) edge.setAlphaF(0.75f);
    const double width = selected ? 1.5 : 1;
    QPainterPath inner;
    // The outline is moved in by half its width and its radius cut to match, 0.75 and 13.25 when
    // selected, so the stroke ends on the card's edge and does not spill outside.
    inner.addRoundedRect(rect.adjusted(width / 2, width / 2, -width / 2, -width / 2), 14 - width / 2,
                         14 - width / 2);
    p.setPen(QPen(edge, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(inner);
    p.restore();
}

// MARK: drawn check

DrawnCheck::DrawnCheck(double size, QColor color, QWidget* parent)
    : QWidget(parent), size_(size), color_(color) {
    // Room for the glow around the square.
    setFixedSize(int(std::ceil(size + 24)), int(std::ceil(size + 24)));
    setAccessibleName(QStringLiteral("Done"));
    // Presses go through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ring_.setOnChange([this] { update(); });
    tick_.setOnChange([this] { update(); });
    pop_.setOnChange([this] { update(); });
}

void DrawnCheck::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    start();
}

void DrawnCheck::start() {
    // The check draws itself once; showing the widget again leaves it finished.
    if (started_) return;
    started_ = true;
    // Under Reduce Motion the finished check appears at once, with nothing left to animate.
    if (AnimationDriver::shared().reduceMotion()) {
        ring_.setValue(1);
        tick_.setValue(1);
        pop_.setValue(1);
        return;
    }
    ring_.animateTo(1, 0.45, QuorvelKit::TimingCurve::easeOut());
    tick_.animateTo(1, 0.3, QuorvelKit::TimingCurve::easeOut(), 0.32);
    // Waits 0.3, so the pop begins while the ring, which takes 0.45, is still closing.
    pop_.setTarget(1, QuorvelKit::Spring{0.4, 0.55, 0}, 0.3);
}

void DrawnCheck::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // Starts at 0.86 of full size and reaches 1 with the spring; an overshoot to 1.1 gives 1.014.
    // The scale is about the centre and covers everything drawn below.
    const double scale = 0.86 + 0.14 * pop_.value();
    p.translate(c);
    p.scale(scale, scale);
    p.translate(-c);
    const QRectF square(c.x() - size_ / 2, c.y() - size_ / 2, size_, size_);
    const auto withAlpha = [this](double a) {
        QColor k = color_;
        k.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
        return k;
    };
    // Glow: soft rings of the colour around the disc.
    for (int i = 5; i >= 1; --i) {
        // From the outside in, the discs grow by 10 down to 2 while their strength rises from 0.01
        // to 0.05. They overlap, so the colour builds up towards the middle.
        const double grow = 10.0 * i / 5.0;
        p.setPen(Qt::NoPen);
        // The floor of 0.3 gives a faint glow before the ring has begun to draw.
        p.setBrush(withAlpha(0.05 * (1.0 - (i - 1) / 5.0) * std::max(ring_.value(), 0.3)));
        p.drawEllipse(square.adjusted(-grow, -grow, grow, grow));
    }
    p.setBrush(withAlpha(0.12));
    p.drawEllipse(square);
    const double ringWidth = 0.055 * size_;
    if (ring_.value() > 0) {
        QPen pen(color_, ringWidth, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Moved in by half the pen so the ring's outer edge meets the square's. Angles count in
        // sixteenths of a degree and a negative span runs clockwise: a quarter of the way, the
        // span is -1440 and the ring ends at three o'clock.
        const QRectF arc = square.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
        // From the top, clockwise.
        p.drawArc(arc, 90 * 16, -int(std::round(360 * 16 * std::clamp(ring_.value(), 0.0, 1.0))));
    }
    const double t = std::clamp(tick_.value(), 0.0, 1.0);
    // With round caps even a stroke of no length would leave a dot, so nothing is drawn until the
    // tick has begun.
    if (t > 0) {
        const double w = 0.42 * size_;
        const double h = 0.32 * size_;
        const QRectF box(c.x() - w / 2, c.y() - h / 2, w, h);
        // The tick runs from a, at the left, down to b and up to e at the right; y grows
        // downwards.
        const QPointF a(box.left(), box.center().y() + 0.05 * h);
        const QPointF b(box.left() + 0.38 * w, box.bottom() - 0.10 * h);
        const QPointF e(box.right(), box.top() + 0.12 * h);
        const double l1 = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double l2 = std::hypot(e.x() - b.x(), e.y() - b.y());
        // The pen covers both strokes as one length, so it does not change pace at the corner. At
        // size 100 the strokes measure about 19.5 and 36.1; at t = 0.5 some 27.8 is drawn, which
        // is the whole first stroke and 23% of the second.
        const double drawn = t * (l1 + l2);
        QPainterPath tick(a);
        if (drawn <= l1) {
            tick.lineTo(a + (b - a) * (drawn / l1));
        } else {
            tick.lineTo(b);
            tick.lineTo(b + (e - b) * ((drawn - l1) / l2));
        }
        p.setPen(QPen(color_, 0.075 * size_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
}

OBCapsuleLabel::OBCapsuleLabel(const QString& text, QColor textColor, std::optional<QColor> fill,
                               QWidget* parent)
    : QLabel(text, parent), fill_(fill) {
    setTextFormat(Qt::PlainText);
    setAccessibleName(text);
    setFont(Fonts::system(11.5, Fonts::Weight::medium));
    setAlignment(Qt::AlignCenter);
    // Measured with the font set above, so that call has to come first. The text gets 10 on either
    // side: 61.3 wide gives 82.
    setFixedSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text) + 20)), 26);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, textColor);
    setPalette(palette);
    setAttribute(Qt::WA_TranslucentBackground);
}

void OBCapsuleLabel::paintEvent(QPaintEvent* event) {
    {
        // The inner scope closes this painter before QLabel opens its own on the same widget; two
        // cannot be active there at once. It also puts the capsule beneath the text.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in, so the 1 wide outline falls wholly inside the widget. Without a fill
        // the outline is all that is drawn.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        if (fill_) p.fillPath(capsule, *fill_);
        p.setPen(QPen(OB::hairline(), 1));
        p.drawPath(capsule);
    }
    QLabel::paintEvent(event);
}

} // namespace Quorvel
