/*
 * Builds the onboarding step where the user chooses hover or click, next to an animated picture
 * that acts out the choice. Clicking a card only writes the setting; the step listens for
 * openModeChanged, and sync then copies the setting to both cards and the picture, so the settings
 * remain the single source. The picture is driven by three animated values for pointer, notch and
 * ripple, which a timed sequence moves and each paint reads afresh.
 */
#include "Quorvel/Features/FirstRun/ComputerStep.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Settings/AppSettings.h"
#include "QuorvelKit/FirstRun/OnboardingSteps.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Quorvel {

using QuorvelKit::OpenMode;

namespace {

// Shared by hover and click, so the notch opens with the same motion in both modes.
constexpr QuorvelKit::Spring kOpenSpring{0.5, 0.8, 0};

} // namespace

// MARK: art

ComputerArt::ComputerArt(bool notch, OpenMode mode, double artScale, QWidget* parent)
    : QWidget(parent), notch_(notch), mode_(mode), artScale_(artScale) {
    setFixedSize(300, 214);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Painting derives the whole picture from the current values, so a change in one of them just
    // asks for a repaint.
    for (Animation* a : std::initializer_list<Animation*>{&pointer_, &open_, &ripple_})
        a->setOnChange([this] { update(); });
    setAccessibleName(notch ? QStringLiteral("A laptop with Quorvel opening from the camera notch")
                            : QStringLiteral("A display with Quorvel's floating notch at the top centre"));
}

void ComputerArt::setMode(OpenMode mode) {
    // Returning early keeps a repeated sync from restarting a running animation. While the picture
    // is hidden the mode is only stored, and showEvent plays it later.
    if (mode == mode_) return;
    mode_ = mode;
    if (isVisible()) play();
}

void ComputerArt::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    play();
}

void ComputerArt::hideEvent(QHideEvent* event) {
    // Stops the sequence while nothing can be seen. The next show starts over, because the first
    // step of play resets all three values.
    sequence_.cancel();
    QWidget::hideEvent(event);
}

// Both modes share the reset and the glide and differ in what follows: hover opens the notch
// directly, click runs the ripple first. The delays after the glide starts, 0.76 and 0.82, are
// longer than the 0.7 glide, so the pointer has arrived before the click or the opening.
void ComputerArt::play() {
    const bool click = mode_ == OpenMode::click;
    std::vector<ArtSequence::Step> steps;
    steps.push_back({0, [this] {
                         open_.setValue(0);
                         pointer_.setValue(0);
                         ripple_.setValue(0);
                     }});
    steps.push_back(
        {kPauseBeforeGlide, [this] { pointer_.animateTo(1, kGlide, QuorvelKit::TimingCurve::easeInOut()); }});
    if (click) {
        steps.push_back({kClickAfterGlideStart,
                         [this] { ripple_.animateTo(1, 0.4, QuorvelKit::TimingCurve::easeOut()); }});
        steps.push_back({kClickToOpen, [this] { open_.setTarget(1, kOpenSpring); }});
    } else {
        steps.push_back({kHoverAfterGlideStart, [this] { open_.setTarget(1, kOpenSpring); }});
    }
    // This callback puts open_ straight at its end value. Pointer and ripple need no setting here,
    // since paintEvent hides both once open_ is 1.
    sequence_.play(std::move(steps), [this] { open_.setValue(1); });
}

// The picture height is the screen plus what stands under it, so that the whole is centred: 176 +
// 10 for the laptop's base is 186, and 160 + 30 + 6 for the neck and foot is 196. In the 214-high
// widget the top is then 14 or 9. Changing the base or stand in paintEvent means changing these
// sums too.
QRectF ComputerArt::screenRect() const {
    const double picture = notch_ ? 186 : 196;
    const double top = (height() - picture) / 2;
    return QRectF((width() - 280) / 2.0, top, 280, notch_ ? 176 : 160);
}

namespace {
// The closed size is given as it should look in the picture and divided by the scale, because
// painting multiplies it again: at 0.6, a width of 56 becomes about 93.3 and is drawn as 56. The
// panel is given at full size, so 380 by 150 comes out as 228 by 90. The open value is passed on
// unclamped, so a spring overshoot reaches the shape, while reveal stays within 0 and 1.
NotchOpeningArt miniNotch(bool notch, double artScale, double open) {
    const QSizeF closed = notch ? QSizeF(56, 13) : QSizeF(62, 11);
    NotchOpeningArt art;
    art.palette = LookPalette{QuorvelKit::ThemeStyle::neon};
    art.closed = closed / artScale;
    art.panel = QSizeF(380, 150);
    art.open = open;
    art.reveal = std::clamp(open, 0.0, 1.0);
    return art;
}
} // namespace

// Has to use the same art, scale and top offset as paintEvent to report what is drawn. The offset
// of 6 puts the laptop's notch at the top edge of the inset desktop; 20 leaves the display's notch
// floating 14 below it.
QRectF ComputerArt::notchRect() const {
    const QRectF screen = screenRect();
    const double top = screen.top() + (notch_ ? 6 : 20);
    const NotchOpeningArt art = miniNotch(notch_, artScale_, open_.value());
    const QSizeF size = art.frame().notch * artScale_;
    return QRectF(screen.center().x() - size.width() / 2, top, size.width(), size.height());
}

QRectF ComputerArt::pointerRect() const {
    const QRectF screen = screenRect();
    const double t = pointer_.value();
    const QPointF home(90, 120);
    const QPointF target(6, notch_ ? 10 : 22);
    const QPointF offset = home + (target - home) * t;
    return QRectF(screen.center().x() - 7.5 + offset.x(), screen.top() + offset.y(), 15, 15);
}

QRectF ComputerArt::rippleRect() const {
    const QPointF tip = pointerRect().topLeft();
    // Centres the ring just inside the arrow's tip instead of on the corner. Its diameter grows
    // from 4 to 26, so at half way it is 15.
    const QPointF centre = tip + QPointF(2, 2);
    const double size = 4 + 22 * ripple_.value();
    return QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size);
}

void ComputerArt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF screen = screenRect();
    // Bezel and desktop.
    QPainterPath bezel;
    const double radius = notch_ ? 12 : 9;
    bezel.addRoundedRect(screen, radius, radius);
    p.fillPath(bezel, QColor(26, 27, 32));
    QPainterPath edge;
    // Insetting by half a unit keeps the one-unit outline wholly inside the bezel's edge.
    edge.addRoundedRect(screen.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    p.setPen(QPen(OB::white(0.14), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(edge);
    DesktopStrip{notch_ ? 7.0 : 5.0, QColor(31, 95, 191)}.paint(p, screen.adjusted(6, 6, -6, -6));

    // The miniature notch, laid out at full size and scaled about its top
    // centre.
    const QPointF topCentre(screen.center().x(), screen.top() + (notch_ ? 6 : 20));
    p.save();
    // Translate must come before scale. The other way round the offset would be scaled as well,
    // and the notch would land away from the screen's top centre.
    p.translate(topCentre);
    p.scale(artScale_, artScale_);
    miniNotch(notch_, artScale_, open_.value()).paint(p, QPointF(0, 0));
    p.restore();

    // The pointer and, in click mode, its ripple.
    const double visible = 1 - std::clamp(open_.value(), 0.0, 1.0);
    // The pointer fades as the notch opens: at 0.3 open it is drawn at 70%. The clamp above keeps
    // a spring overshoot from giving a negative opacity.
    if (visible > 0.001) {
        p.save();
        p.setOpacity(visible);
        const QRectF arrow = pointerRect();
        if (mode_ == OpenMode::click) {
            // The ring fades while it grows, from 0.7 to nothing; half way it is at 0.35, further
            // reduced by the painter's opacity.
            p.setPen(QPen(OB::white(0.7 * (1 - std::clamp(ripple_.value(), 0.0, 1.0))), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(rippleRect());
        }
        // The classic pointer, its tip at the box's top-left corner.
        QPainterPath pointer;
        const QPointF tip = arrow.topLeft();
        // The outline points are laid out for a box 15 high. With the present pointerRect k is 1,
        // and the arrow keeps its proportions if that height changes.
        const double k = arrow.height() / 15.0;
        pointer.moveTo(tip);
        for (const QPointF& point : {QPointF(0, 0), QPointF(0, 13), QPointF(3.3, 10.2), QPointF(5.6, 15),
                                     QPointF(7.8, 14), QPointF(5.6, 9.4), QPointF(10, 9.4)})
            pointer.lineTo(tip + point * k);
        pointer.closeSubpath();
        paintSoftShadow(p, pointer, QColor(0, 0, 0, 153), 1.5, QPointF(0, 1));
        p.fillPath(pointer, Qt::white);
        p.restore();
    }

    // The base.
    const double cx = screen.center().x();
    if (notch_) {
        const QRectF base(cx - 155, screen.bottom(), 310, 10);
        QPainterPath shape;
        shape.moveTo(base.topLeft());
        shape.lineTo(base.topRight());
        // Each curve uses the rectangle's corner as its control point, which rounds the base's
        // lower corners over 10 units while the top edge stays flat against the screen.
        shape.quadTo(base.bottomRight(), QPointF(base.right() - 10, base.bottom()));
        shape.lineTo(base.left() + 10, base.bottom());
        shape.quadTo(base.bottomLeft(), base.topLeft());
        QLinearGradient fill(base.topLeft(), base.bottomLeft());
        fill.setColorAt(0, QColor(58, 59, 64));
        fill.setColorAt(1, QColor(30, 31, 35));
        p.fillPath(shape, fill);
        QPainterPath groove;
        groove.addRoundedRect(QRectF(cx - 23, base.top(), 46, 3), 1.5, 1.5);
        p.fillPath(groove, QColor(0, 0, 0, 102));
    } else {
        // The neck's 30 and the foot's 6 are the extra height that screenRect allows for below the
        // display.
        const QRectF neck(cx - 22, screen.bottom(), 44, 30);
        QLinearGradient fill(neck.topLeft(), neck.bottomLeft());
        fill.setColorAt(0, QColor(44, 45, 50));
        fill.setColorAt(1, QColor(26, 27, 31));
        p.fillRect(neck, fill);
        QPainterPath foot;
        foot.addRoundedRect(QRectF(cx - 55, neck.bottom(), 110, 6), 3, 3);
        p.fillPath(foot, QColor(44, 45, 50));
    }
}

// MARK: open-mode card

OpenModeCard::OpenModeCard(OpenMode mode, QWidget* parent) : OBButtonBase(parent), mode_(mode) {
    selection_.setOnChange([this] { update(); });
    setFixedHeight(72);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title(mode) + QStringLiteral(": ") + detail(mode));
}

QString OpenModeCard::title(OpenMode mode) {
    return mode == OpenMode::hover ? QStringLiteral("Hover") : QStringLiteral("Click");
}

QString OpenModeCard::detail(OpenMode mode) {
    return mode == OpenMode::hover ? QStringLiteral("Move the pointer to the top centre.")
                                   : QStringLiteral("Click the notch. Hovering only shows a hint.");
}

void OpenModeCard::setSelected(bool selected) {
    // Nothing restarts when sync repeats the present state.
    if (selected == selected_) return;
    selected_ = selected;
    // Must come before setChecked, which has no effect on a button that is not checkable.
    setCheckable(true);
    setChecked(selected);
    selection_.setTarget(selected ? 1 : 0, OB::kSpring);
    update();
}

void OpenModeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    applyPress(p);
    const QRectF r(rect());
    // The spring can run past its ends, and clamping keeps the tile's fill between 0.05 and 0.10.
    // Only that fill follows the spring here; the symbol's colour and the mark switch at once with
    // selected_.
    const double s = std::clamp(selection_.value(), 0.0, 1.0);
    const QColor blue(10, 132, 255);
    OBCard::paint(p, r.adjusted(0.5, 0.5, -0.5, -0.5), selected_, blue, hoverAmount());
    const QRectF inner = r.adjusted(12, 12, -12, -12);
    const QRectF tile(inner.left(), r.center().y() - 17, 34, 34);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 9, 9);
    p.fillPath(tilePath, OB::white(0.05 + 0.05 * s));
    const Symbol symbol =
        mode_ == OpenMode::hover ? Symbol("cursorarrow.motionlines") : Symbol("cursorarrow.click.2");
    drawSymbol(p, symbol, tile, 16, selected_ ? QColor(100, 181, 255) : OB::secondaryText());
    // The width leaves a 12 gap after the tile and 24 for the mark, which is 18 wide with a gap of
    // 6. On a card 330 wide the text runs from 58 to 294 and the mark starts at 300.
    const QRectF texts(tile.right() + 12, inner.top(), inner.right() - tile.right() - 12 - 24,
                       inner.height());
    // The title and a detail of up to two lines, centred as a block.
    const QFont detailFont = Fonts::system(11.5);
    // Measures with the same font, width and wrapping as the drawing below, so the block's height
    // is known before its top is placed. For a detail 28 high the block is 17 + 2 + 28 = 47, and
    // in the 72-high card it starts at 12.5.
    const QRectF detailBox =
        QFontMetricsF(detailFont)
            .boundingRect(QRectF(0, 0, texts.width(), 100), Qt::TextWordWrap, detail(mode_));
    const double block = 17 + 2 + detailBox.height();
    const double top = r.center().y() - block / 2;
    p.setFont(Fonts::system(13.5, Fonts::Weight::semibold));
    p.setPen(OB::primaryText());
    p.drawText(QRectF(texts.left(), top, texts.width(), 17), Qt::AlignLeft | Qt::AlignVCenter, title(mode_));
    p.setFont(detailFont);
    p.setPen(OB::secondaryText());
    p.drawText(QRectF(texts.left(), top + 19, texts.width(), detailBox.height() + 2),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, detail(mode_));
    const QRectF mark(inner.right() - 18, r.center().y() - 9, 18, 18);
    if (selected_)
        drawSymbol(p, Symbol("checkmark.circle.fill"), mark, 16, blue);
    else
        drawSymbol(p, Symbol("circle"), mark, 16, OB::tertiaryText());
}

// MARK: step

YourComputerStep::YourComputerStep(AppSettings& settings, bool notch, QWidget* parent)
    : OnboardingStepView(parent), settings_(settings) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new StepHeader(
        QStringLiteral("How Quorvel opens"),
        notch ? QStringLiteral("This computer has a camera notch, so Quorvel lives right inside it.")
              : QStringLiteral(
                    "This computer has no notch (a desktop or an external display), so Quorvel draws a "
                    "floating notch at the top centre of the screen."),
        this);
    column->addWidget(header_);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 26, 0, 0);
    row->setSpacing(28);
    row->addStretch(1);

    auto* left = new QWidget(this);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(10);
    // Starts with the stored mode, so the call to sync at the end finds nothing to change in the
    // picture.
    art_ = new ComputerArt(notch, settings.openMode(), 0.6, left);
    leftColumn->addWidget(art_, 0, Qt::AlignHCenter);
    auto* badge = new QWidget(left);
    badge->setObjectName(QStringLiteral("badge"));
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(10, 5, 10, 5);
    badgeRow->setSpacing(6);
    auto* badgeSymbol = new QLabel(badge);
    badgeSymbol->setPixmap(
        Icons::icon(notch ? Symbol("laptopcomputer") : Symbol("display"), 14, OB::secondaryText())
            .pixmap(14, 14));
    badgeText_ = OB::label(notch ? QStringLiteral("Detected: built-in notch")
                                 : QStringLiteral("Detected: no notch, floating notch drawn"),
                           Fonts::system(11.5, Fonts::Weight::medium), OB::secondaryText(), badge);
    badgeRow->addWidget(badgeSymbol);
    badgeRow->addWidget(badgeText_);
    // The #badge selector ties the rule to this widget's object name, so the labels inside do not
    // take on the background and rounded corners.
    badge->setStyleSheet(QStringLiteral("#badge { background: rgba(255,255,255,14); border-radius: 12px; }"));
    badge->setAttribute(Qt::WA_StyledBackground);
    leftColumn->addWidget(badge, 0, Qt::AlignHCenter);
    OBAppear::attach(left, 2);
    row->addWidget(left, 0, Qt::AlignVCenter);

    auto* right = new QWidget(this);
    // Wider than the glyph caps need: the key names Ctrl, Alt and Super
    // are words.
    right->setFixedWidth(330);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(10);
    rightColumn->addWidget(OB::label(QStringLiteral("OPEN IT BY"),
                                     Fonts::system(10.5, Fonts::Weight::bold, Fonts::Design::standard, 0.8),
                                     OB::tertiaryText(), right));
    hover_ = new OpenModeCard(OpenMode::hover, right);
    click_ = new OpenModeCard(OpenMode::click, right);
    for (OpenModeCard* card : {hover_, click_}) {
        rightColumn->addWidget(card);
        const OpenMode mode = card->mode();
        // The closure keeps its own copy of the mode, because the loop variables are gone when a
        // click arrives. The card is not marked as selected here; that follows from the settings'
        // signal.
        connect(card, &QAbstractButton::clicked, this, [this, mode] { settings_.setOpenMode(mode); });
    }
    auto* anywhere = new QWidget(right);
    anywhere->setObjectName(QStringLiteral("anywhere"));
    anywhere->setAttribute(Qt::WA_StyledBackground);
    anywhere->setStyleSheet(
        QStringLiteral("#anywhere { border: 1px solid rgba(255,255,255,23); border-radius: 12px; }"));
    auto* anywhereRow = new QHBoxLayout(anywhere);
    anywhereRow->setContentsMargins(14, 10, 14, 10);
    anywhereRow->setSpacing(10);
    anywhereRow->addWidget(
        OB::label(QStringLiteral("From anywhere"), Fonts::system(12.5), OB::secondaryText(), anywhere));
    anywhereRow->addStretch(1);
    std::vector<QString> caps;
    // The caps are split from the shared shortcut constant, so the step shows whatever that
    // constant says.
    for (const std::string& cap : QuorvelKit::KeyCaps::split(QuorvelKit::kHotkeyText))
        caps.push_back(QString::fromStdString(cap));
    anywhereRow->addWidget(new KeyCapsView(caps, anywhere));
    rightColumn->addSpacing(2);
    rightColumn->addWidget(anywhere);
    OBAppear::attach(right, 3);
    row->addWidget(right, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);

    // Passing this as the context ends the connection along with the step. The signal only reports
    // later changes, so the direct call to sync is needed to show the initial selection.
    connect(&settings_, &AppSettings::openModeChanged, this, [this] { sync(); });
    sync();
}

// Any mode other than hover gives the click card, in line with OpenModeCard's title and detail.
OpenModeCard* YourComputerStep::card(OpenMode mode) const {
    return mode == OpenMode::hover ? hover_ : click_;
}

// Reads the mode from the settings instead of taking it as an argument, so it can be called at any
// time once both cards and the picture exist. Each setter ignores a value it already has, so only
// what differs is animated.
void YourComputerStep::sync() {
    const OpenMode mode = settings_.openMode();
    hover_->setSelected(mode == OpenMode::hover);
    click_->setSelected(mode == OpenMode::click);
    art_->setMode(mode);
}

} // namespace Quorvel
