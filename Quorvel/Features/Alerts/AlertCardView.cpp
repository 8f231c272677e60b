/*
 * Lays out, paints and animates the frame that alert cards share: icon, two lines of text, the
 * Open and dismiss buttons and a bar that shrinks over the card time. A subclass supplies the
 * tint, the text runs and the icon through virtual methods, so begin() has to be called once the
 * object is fully constructed; it creates the buttons and starts the animations. Each animation
 * step asks for a repaint, and paintEvent() works out the geometry afresh from the current values.
 * Pointer and clicks go back to AgentAlerts, which holds, advances or opens the card.
 */
#include "Quorvel/Features/Alerts/AlertCardView.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Features/Alerts/AgentAlerts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {

constexpr double kSidePadding = 22;
constexpr double kIconSide = 44;
constexpr double kSpacing = 12;
constexpr double kBarInset = 36;
constexpr double kBarBottom = 9;
constexpr double kBarHeight = 2;

// The "Open" capsule: 11-point semibold black at 0.88 on the card's tint.
class OpenCapsule : public Component {
public:
    // The widget is in no layout, so it sizes itself here. The tint is kept as it was when the
    // button was made.
    OpenCapsule(QColor tint, std::function<void()> action, QWidget* parent) : Component(parent), tint_(tint) {
        setObjectName(QStringLiteral("AlertCardOpen"));
        setAccessibleName(QStringLiteral("Open"));
        setAction(std::move(action));
        setPressStyle(PressStyle::pressable());
        resize(sizeHint());
    }
    QSize sizeHint() const override {
        const QFontMetricsF m(Fonts::system(11, Fonts::Weight::semibold));
        // Leaves 10 pixels at each side of the word and 4 above and below, rounded up so the text
        // is not cut.
        return {int(std::ceil(m.horizontalAdvance(QStringLiteral("Open")) + 20)),
                int(std::ceil(m.height() + 8))};
    }

protected:
    void paint(QPainter& p) override {
        const QRectF r = rect();
        p.setPen(Qt::NoPen);
        p.setBrush(tint_);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(Fonts::system(11, Fonts::Weight::semibold));
        p.setPen(QColor(0, 0, 0, int(255 * 0.88)));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Open"));
    }

private:
    QColor tint_;
};

} // namespace

// Makes no buttons: they need tint() and showsOpen(), which cannot reach the subclass while the
// base is under construction. The card starts invisible with a full bar.
AlertCardView::AlertCardView(AgentAlerts& alerts, double closedHeight, QWidget* parent)
    : QWidget(parent), alerts_(alerts), closedHeight_(closedHeight), shown_(0), progress_(1) {
    setObjectName(QStringLiteral("AlertCard"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    watch(shown_);
    watch(progress_);
}

AlertCardView::~AlertCardView() = default;

void AlertCardView::watch(Animation& animation) {
    animation.setOnChange([this] { update(); });
}

// The weight is an index from 0, regular, to 4, heavy, and is clamped: 2 is semibold and 7 gives
// heavy.
QFont AlertCardView::font(double size, int weight, bool rounded) {
    static constexpr Fonts::Weight weights[] = {Fonts::Weight::regular, Fonts::Weight::medium,
                                                Fonts::Weight::semibold, Fonts::Weight::bold,
                                                Fonts::Weight::heavy};
    return Fonts::system(size, weights[std::clamp(weight, 0, 4)],
                         rounded ? Fonts::Design::rounded : Fonts::Design::standard);
}

void AlertCardView::begin() {
    open_ = new OpenCapsule(
        tint(), [this] { alerts_.openCurrent(); }, this);
    dismiss_ = new IconButton(
        "xmark", 8, Theme::white(0.6), QStringLiteral("Dismiss"), [this] { alerts_.showNext(); }, this);
    dismiss_->setObjectName(QStringLiteral("AlertCardDismiss"));
    dismiss_->hide();
    // Places the buttons now, since any resize before this point found no buttons to lay out.
    layoutChildren();
    setAccessibleName(accessibleLabel());
    setAccessibleDescription(detailText());
    // The bar keeps the card time read now, even if the setting changes.
    shown_.animateTo(1, 0.25, QuorvelKit::TimingCurve::easeOut(), 0.12);
    // The bar runs evenly to zero over the card time; a negative time counts as none.
    progress_.animateTo(0, std::max(0.0, alerts_.seconds()), QuorvelKit::TimingCurve::linear());
}

// Jumps to the end state without waiting. After begin() the bar's target is 0, so a settled card
// shows no bar.
void AlertCardView::settle() {
    shown_.setValue(1);
    progress_.setValue(progress_.target());
    settleIcon();
    update();
}

QString AlertCardView::accessibleLabel() const {
    return titleText();
}

QString AlertCardView::titleText() const {
    QStringList parts;
    for (const Run& run : titleRuns())
        parts << run.text;
    return parts.join(QLatin1Char(' '));
}

QString AlertCardView::detailText() const {
    QStringList parts;
    for (const Run& run : detailRuns())
        parts << run.text;
    return parts.join(QLatin1Char(' '));
}

// MARK: - Geometry

QRectF AlertCardView::iconRect() const {
    const double top = closedHeight_;
    const double bottom = height() - kBarBottom - kBarHeight;
    return {kSidePadding, top + (bottom - top - kIconSide) / 2, kIconSide, kIconSide};
}

// The bar shrinks from both ends towards the middle. On a card 400 wide the full bar is 328; at
// half progress it is 164 wide and starts at 118.
QRectF AlertCardView::barRect() const {
    const double full = std::max(0.0, width() - 2 * kBarInset);
    const double w = full * std::clamp(progress_.value(), 0.0, 1.0);
    return {kBarInset + (full - w) / 2, height() - kBarBottom - kBarHeight, w, kBarHeight};
}

QRectF AlertCardView::openRect() const {
    return open_ ? QRectF(open_->geometry()) : QRectF();
}

QRectF AlertCardView::textRect() const {
    const QRectF icon = iconRect();
    const double left = icon.right() + kSpacing;
    // A hidden button keeps whatever geometry it last had (x = 0 for one
    // never shown): only the buttons on show bound the text.
    double actionsLeft = width() - kSidePadding;
    if (openShown()) actionsLeft = std::min(actionsLeft, openRect().left());
    if (dismissShown()) actionsLeft = std::min(actionsLeft, double(dismiss_->x()));
    // Keeps 4 pixels free before the buttons. On a card 400 wide with no button showing, the text
    // starts at 78 and is 296 wide.
    return {left, icon.top(), std::max(0.0, actionsLeft - 4 - left), icon.height()};
}

bool AlertCardView::openShown() const {
    // Asks isHidden() rather than isVisible(), which would also be false while the card itself is
    // not yet on screen.
    return open_ && !open_->isHidden();
}

bool AlertCardView::dismissShown() const {
    return dismiss_ && !dismiss_->isHidden();
}

QRectF AlertCardView::badgeRect(const QRectF& icon) {
    // The badge sits towards the lower right: 18 wide and 16 off the centre, it reaches 3 pixels
    // past the edge of a 44-pixel icon.
    const QPointF c = icon.center() + QPointF(16, 16);
    return {c.x() - 9, c.y() - 9, 18, 18};
}

// Needs the repaint as well, because the room for the text depends on which buttons show.
void AlertCardView::relayoutActions() {
    layoutChildren();
    update();
}

void AlertCardView::layoutChildren() {
    // Resizes may come before begin() has made the buttons; there is nothing to place then.
    if (!open_) return;
    const QRectF icon = iconRect();
    const double right = width() - kSidePadding;
    const QSize openSize = open_->sizeHint();
    const QSize dismissSize = dismiss_->sizeHint();
    const bool withOpen = showsOpen();
    open_->setVisible(withOpen);
    // Open and the dismiss button form a column centred on the icon, and dismiss counts only under
    // the pointer. With heights of 24 and 16 the column is 46 high on hover and 24 otherwise, so
    // Open moves up to make room.
    const double columnHeight = (withOpen ? openSize.height() : 0) + (hover_ ? 6 + dismissSize.height() : 0);
    double y = icon.center().y() - columnHeight / 2;
    // The dismiss button's width counts even while it is hidden, so Open does not shift sideways
    // when the pointer comes or goes.
    const double columnWidth = std::max(withOpen ? openSize.width() : 0, dismissSize.width());
    if (withOpen) {
        open_->setGeometry(int(std::round(right - columnWidth / 2 - openSize.width() / 2.0)),
                           int(std::round(y)), openSize.width(), openSize.height());
        y += openSize.height() + 6;
    }
    dismiss_->setGeometry(int(std::round(right - columnWidth / 2 - dismissSize.width() / 2.0)),
                          int(std::round(y)), dismissSize.width(), dismissSize.height());
    dismiss_->setVisible(hover_);
}

// MARK: - Painting

double AlertCardView::paintLine(QPainter& p, const std::vector<Run>& runs, double x, double baseline,
                                double maxWidth) {
    const double start = x;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        const QFontMetricsF m(run.font);
        const double room = start + maxWidth - x;
        if (room <= 4) break;
        if (run.pill) {
            // A pill keeps its natural size.
            const double w = m.horizontalAdvance(run.text) + 12;
            const double h = m.height() + 4;
            const QRectF pill(x, baseline - m.ascent() - 2, w, h);
            p.setPen(Qt::NoPen);
            p.setBrush(*run.pill);
            p.drawRoundedRect(pill, h / 2, h / 2);
            p.setFont(run.font);
            p.setPen(run.color);
            p.drawText(QPointF(x + 6, baseline), run.text);
            x += w + 6;
            continue;
        }
        if (run.symbol) {
            const double side = run.font.pointSizeF() + 1;
            Icons::draw(p, *run.symbol,
                        QRectF(x, baseline - m.ascent() + (m.ascent() - side) / 2 + 1, side, side),
                        run.font.pointSizeF(), run.color);
            // Moves past the symbol first, so the text after it is shortened to what is really
            // left.
            x += side + 3;
        }
        const QString shown = m.elidedText(run.text, Qt::ElideRight, start + maxWidth - x);
        const double w = m.horizontalAdvance(shown);
        p.setFont(run.font);
        if (run.glow && Theme::isNeon() && i < glows_.size()) {
            QPainterPath shape;
            shape.addText(QPointF(x, baseline), run.font, shown);
            // The extra 12 pixels on each side give the glow room to spread beyond the letters. It
            // is painted before the text and so lies under it.
            const QRectF bounds = shape.boundingRect().adjusted(-12, -12, 12, 12);
            glows_[i].paint(p, bounds, run.color, 5, {x, baseline, double(shown.size())},
                            [&](QPainter& g) { g.fillPath(shape, Qt::white); });
        }
        p.setPen(run.color);
        p.drawText(QPointF(x, baseline), shown);
        x += w + (i + 1 < runs.size() ? 6 : 0);
    }
    return x - start;
}

void AlertCardView::paintBadge(QPainter& p, const QRectF& icon, bool glow) {
    const QRectF badge = badgeRect(icon);
    if (glow && Theme::isNeon()) {
        for (const NeonGlow::Shadow& s : NeonGlow::shadows(tint(), 5, QuorvelKit::ThemeStyle::neon)) {
            // The colour holds to half the radius and fades out at the edge; the badge drawn
            // afterwards covers the middle.
            QRadialGradient g(badge.center(), 9 + s.radius);
            g.setColorAt(0.5, s.color);
            g.setColorAt(1, Qt::transparent);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(badge.center(), 9 + s.radius, 9 + s.radius);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(tint());
    p.drawEllipse(badge);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 2));
    // The 2-pixel pen is centred on its path, so an inset of 1 keeps the black rim inside the
    // badge.
    p.drawEllipse(badge.adjusted(1, 1, -1, -1));
}

void AlertCardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double shown = std::clamp(shown_.value(), 0.0, 1.0);
    p.setOpacity(shown);
    // The card slides down into place as it fades in: at half way it is at half opacity and 3
    // pixels too high. The buttons are widgets of their own, and this painter does not move or
    // fade them.
    p.translate(0, -6 * (1 - shown));

    const QRectF icon = iconRect();
    // The subclass may change the painter's state while it draws the icon; restoring keeps the
    // fade and the offset for the text and the bar.
    p.save();
    paintIcon(p, icon);
    p.restore();

    const QRectF text = textRect();
    const double textX = text.left();
    const double maxWidth = text.width();
    const QFontMetricsF title(font(13.5, 2));
    const QFontMetricsF detail(font(12, 0));
    // Both lines and the 4-pixel gap are centred on the icon as one block. The heights come from
    // these two fonts, whatever fonts the runs carry.
    const double block = title.height() + 4 + detail.height();
    const double top = icon.center().y() - block / 2;
    paintLine(p, titleRuns(), textX, top + title.ascent(), maxWidth);
    paintLine(p, detailRuns(), textX, top + title.height() + 4 + detail.ascent(), maxWidth);

    const QRectF bar = barRect();
    if (bar.width() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withOpacity(tint(), 0.85));
        p.drawRoundedRect(bar, 1, 1);
    }
}

void AlertCardView::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void AlertCardView::enterEvent(QEnterEvent*) {
    // Set before the layout, which reads it to show the dismiss button. Holding then makes
    // AgentAlerts put off the dismissal until the pointer has left.
    hover_ = true;
    layoutChildren();
    alerts_.setHolding(true);
    update();
}

void AlertCardView::leaveEvent(QEvent*) {
    hover_ = false;
    layoutChildren();
    alerts_.setHolding(false);
    update();
}

void AlertCardView::mouseReleaseEvent(QMouseEvent* event) {
    // A left click anywhere on the card opens it. The position is checked at release, so dragging
    // off the card before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        alerts_.openCurrent();
}

} // namespace Quorvel
