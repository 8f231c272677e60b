/*
 * Draws three first-run steps, choosing a look, choosing tools and a closing recap, and registers
 * a factory for each. The steps keep no copy of the user's choices: a click writes to AppSettings,
 * its change signal comes back, and sync() pushes the stored values into the cards, tiles and
 * labels. A change made elsewhere therefore takes the same path as a click. The custom widgets
 * paint themselves from a few fields and ask for a repaint when those change. The steps hold
 * AppSettings by reference, so it must outlive them.
 */
#include "Quorvel/Features/FirstRun/OnboardingSteps.h"
#include "Quorvel/Design/Widgets/Retire.h"

#include "Quorvel/Features/FirstRun/OnboardingArt.h"

#include "QuorvelKit/FirstRun/OnboardingSteps.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Features/SettingsWindow/AgentAlertsLink.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Foundation/QtText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace Quorvel {

using QuorvelKit::OpenMode;
using QuorvelKit::ThemeStyle;
using QuorvelKit::ToolID;

namespace {

// The accessible name is set apart from the text, so changing the text alone would leave a screen
// reader speaking the old words. Text that changes after construction goes through here.
void setLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(text);
}

// A soft glow of `color` behind a circle: rings of fading colour.
void glowDot(QPainter& p, const QPointF& c, double radius, QColor color, double strength, double reach) {
    // Runs from the widest ring to the narrowest, so the overlapping discs add up towards the
    // centre. With radius 4.5, reach 4 and strength 1, the first disc has radius 8.5 and alpha
    // 0.0875, the last radius 5.5 and alpha 0.35. The caller paints the solid dot on top
    // afterwards.
    for (int i = 4; i >= 1; --i) {
        QColor k = color;
        k.setAlphaF(float(strength * 0.35 * (1.0 - (i - 1) / 4.0)));
        p.setBrush(k);
        p.setPen(Qt::NoPen);
        const double r = radius + reach * i / 4.0;
        p.drawEllipse(c, r, r);
    }
}

} // namespace

// MARK: look preview

LookPreview::LookPreview(ThemeStyle style, QWidget* parent)
    : QWidget(parent), style_(style), previous_(style) {
    // previous_ and style_ start equal, so the first paint shows the right look at either end of
    // the blend, before any change has run.
    setFixedSize(600, 176);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    describe();
    change_.setOnChange([this] { update(); });
}

// Starts a cross-fade from the look shown so far to the new one. Setting the same style again
// returns early, which matters because LookStep::sync() calls this without checking, and a restart
// would replay the fade.
void LookPreview::setStyle(ThemeStyle style) {
    if (style == style_) return;
    previous_ = style_;
    style_ = style;
    describe();
    // Back to 0 before animating, since an earlier fade has left the value at 1 and there would be
    // nothing left to run.
    change_.setValue(0);
    change_.animateTo(1, 0.35, QuorvelKit::TimingCurve::easeInOut());
}

void LookPreview::describe() {
    setAccessibleName(QStringLiteral("The panel in the ") + qs(QuorvelKit::label(style_)) +
                      QStringLiteral(" look"));
}

// Paints one fully open panel in the given look. paintEvent calls it up to twice per frame, once
// for the outgoing look and once for the incoming one, so the painter's opacity and transform are
// saved and restored around the drawing.
void LookPreview::paintArt(QPainter& p, ThemeStyle style, double opacity, double scale) {
    // Skips a layer too faint to see, such as the incoming look at the very start of a fade.
    if (opacity <= 0.001) return;
    NotchOpeningArt art;
    art.palette = LookPalette{style};
    art.closed = QSizeF(104, 20);
    art.panel = QSizeF(400, 156);
    art.open = 1;
    art.reveal = 1;
    const QPointF topCentre(width() / 2.0, 0);
    p.save();
    p.setOpacity(opacity);
    // Scaled about the top centre while it comes in.
    p.translate(topCentre);
    // Between the two translations the top centre is the origin, so that point stays put and the
    // panel grows down from the top edge. At scale 0.98 with the centre at x 300, a point at x 100
    // lands at 104.
    p.scale(scale, scale);
    p.translate(-topCentre);
    art.paint(p, topCentre);
    p.restore();
}

void LookPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The desktop strip, fading out over its lower third.
    QImage strip(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    // The image is allocated in device pixels and painted in widget units: at a ratio of 2 it
    // holds 1200 × 352 pixels for a 600 × 176 widget. Without the ratio the strip would cover a
    // quarter of the image and be drawn at twice the widget's size.
    strip.setDevicePixelRatio(devicePixelRatioF());
    strip.fill(Qt::transparent);
    {
        // This painter lives in its own block so that it has finished with the image before the
        // image is drawn into the widget.
        QPainter s(&strip);
        s.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        DesktopStrip{16, OB::rgb(0x4B2E83)}.paint(s, r);
        // DestinationIn keeps what is already painted and multiplies it by the alpha of the mask.
        // It is done in a separate image because on the widget itself it would also fade whatever
        // lies behind the strip.
        s.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // The mask is opaque over the top half and then falls evenly to clear at the bottom edge:
        // for a height of 176 it is full down to 88 and half strength at 132.
        QLinearGradient mask(r.topLeft(), r.bottomLeft());
        mask.setColorAt(0, Qt::black);
        mask.setColorAt(0.5, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        s.fillRect(r, mask);
    }
    p.drawImage(0, 0, strip);
    // m is how far the new look has come in. At 0.5 both looks are painted at half opacity and the
    // new one at scale 0.99; at 1 the old one is not drawn at all. The new look goes last so that
    // it lies on top.
    const double m = std::clamp(change_.value(), 0.0, 1.0);
    if (m < 1) paintArt(p, previous_, 1 - m, 1);
    paintArt(p, style_, m, 0.98 + 0.02 * m);
}

// MARK: look cards

LookCard::LookCard(ThemeStyle style, QWidget* parent) : OBButtonBase(parent), style_(style) {
    const QString name = qs(QuorvelKit::DoneSummary::lookName(style));
    setText(name);
    setAccessibleName(name + QStringLiteral(" look. ") + qs(QuorvelKit::blurb(style)));
    // The layout may stretch a card but not squeeze it below the height its text needs.
    setMinimumHeight(sizeHint().height());
}

QSize LookCard::sizeHint() const {
    // Swatches, the name and two lines of blurb, padded 14.
    const double blurbLine = QFontMetricsF(Fonts::system(11.5)).lineSpacing();
    // This sum mirrors the vertical steps in paintEvent: padding, the swatch row of 16, a gap, the
    // name row of 18, a gap, two blurb lines, padding. The fixed parts make 74, so a line spacing
    // of 14 gives a height of 102. Change both places together.
    const double h = 14 + 16 + 6 + 18 + 6 + 2 * blurbLine + 14;
    return QSize(200, int(std::ceil(h)));
}

// Called by LookStep::sync() from the stored theme, not by the card's own click.
void LookCard::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

void LookCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    applyPress(p);
    const QRectF r(rect());
    QPainterPath shape;
    shape.addRoundedRect(r, 14, 14);
    p.fillPath(shape, selected_ ? OB::white(0.08) : OB::surface());
    // A selected card goes without the hairline, because the ring overlay draws the edge there.
    if (!selected_) {
        QPainterPath edge;
        // A stroke is centred on its path, so a 1-point line is inset by half a point to stay
        // inside the widget and not be clipped. The radius shrinks by the same half point, 14 to
        // 13.5, to stay concentric with the fill.
        edge.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
        p.setPen(QPen(OB::hairline(), 1));
        p.drawPath(edge);
    }
    // The card's own style picks the palette, so each card shows its own colours whichever look is
    // saved.
    const LookPalette palette{style_};
    const QRectF content = r.adjusted(14, 14, -14, -14);
    double x = content.left();
    const double cy = content.top() + 8;
    for (ToolID tool : {ToolID::sales, ToolID::aiUsage, ToolID::nowPlaying, ToolID::weather}) {
        const QColor c = palette.accent(tool);
        const QPointF centre(x + 4.5, cy);
        if (style_ == ThemeStyle::neon) glowDot(p, centre, 4.5, c, 1, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(centre, 4.5, 4.5);
        // One dot's diameter plus a gap of 5, which puts the four centres at 4.5, 18.5, 32.5 and
        // 46.5 from the content's left edge.
        x += 9 + 5;
    }
    const QRectF mark(content.right() - 18, cy - 9, 18, 18);
    if (selected_)
        drawSymbol(p, Symbol("checkmark.circle.fill"), mark, 15, OB::white(1));
    else
        drawSymbol(p, Symbol("circle"), mark, 15, OB::tertiaryText());
    p.setFont(Fonts::system(14, Fonts::Weight::semibold));
    p.setPen(OB::primaryText());
    const double nameTop = content.top() + 16 + 6;
    p.drawText(QRectF(content.left(), nameTop, content.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
               text());
    p.setFont(Fonts::system(11.5));
    p.setPen(OB::secondaryText());
    const double line = QFontMetricsF(p.font()).lineSpacing();
    p.drawText(QRectF(content.left(), nameTop + 18 + 6, content.width(), 2 * line + 1),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, qs(QuorvelKit::blurb(style_)));
}

namespace {
// The selection ring, drawn above the cards so that it can glide between
// them.
class RingOverlay : public QWidget {
public:
    // ring_ is asked again at each paint, so the overlay holds no position of its own and the
    // caller has only to request an update. The mouse passes through, or the overlay would swallow
    // clicks meant for the cards below it.
    RingOverlay(std::function<QRectF()> ring, QWidget* parent) : QWidget(parent), ring_(std::move(ring)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QStringLiteral("Selected look"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRectF r = ring_();
        // An empty rectangle means there is no card for the current theme, and then no ring is
        // drawn.
        if (r.isEmpty()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath edge;
        // Half of the 1.5-point pen falls on either side of the path, so an inset of 0.75 keeps
        // the ring within the card's bounds, with the radius reduced from 14 to 13.25 to match.
        edge.addRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 13.25, 13.25);
        p.setPen(QPen(OB::white(0.85), 1.5));
        p.drawPath(edge);
    }

private:
    std::function<QRectF()> ring_;
};
} // namespace

// Builds the step from top to bottom: header, preview, row of cards, and the ring overlay above
// them. The overlay is outside the layout, so its size has to be kept up by hand. The final sync()
// applies the stored theme.
LookStep::LookStep(AppSettings& settings, QWidget* parent) : OnboardingStepView(parent), settings_(settings) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new StepHeader(
        QStringLiteral("Pick a look"),
        QStringLiteral("Every tool switches at once. You can change it any time in Settings."), this));
    preview_ = new LookPreview(settings.theme(), this);
    column->addSpacing(20);
    column->addWidget(preview_, 0, Qt::AlignHCenter);
    OBAppear::attach(preview_, 2);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(40, 18, 40, 0);
    row->setSpacing(12);
    int position = 0;
    for (ThemeStyle style : QuorvelKit::kThemeStyles) {
        auto* card = new LookCard(style, this);
        // The click writes the setting and nothing else; the cards and the preview follow through
        // themeChanged and sync().
        connect(card, &QAbstractButton::clicked, this, [this, style] { settings_.setTheme(style); });
        row->addWidget(card, 1);
        OBAppear::attach(card, 3 + position++);
        cards_.push_back(card);
    }
    column->addLayout(row);
    column->addStretch(1);
    // Created after the cards and raised, so it paints over them. It covers the whole step, which
    // makes its coordinates the same as the step's.
    auto* overlay = new RingOverlay([this] { return ringRect(); }, this);
    overlay->raise();
    ringMove_.setOnChange([this, overlay] {
        overlay->setGeometry(rect());
        overlay->update();
    });
    connect(&settings_, &AppSettings::themeChanged, this, [this, overlay] {
        // The ring glides from where it stands now.
        ringFrom_ = ringRect();
        ringMove_.setValue(0);
        ringMove_.setTarget(1, OB::kSpring);
        sync();
        overlay->update();
    });
    // The overlay follows the step's size.
    class Follow : public QObject {
    public:
        Follow(QWidget* overlay, QObject* parent) : QObject(parent), overlay_(overlay) {}
        // Watches the step for resizes and layout requests, and returns false so that the step
        // still handles the event itself.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)
                overlay_->setGeometry(overlay_->parentWidget()->rect());
            return false;
        }
        QWidget* overlay_;
    };
    installEventFilter(new Follow(overlay, this));
    sync();
}

// Null when no card has this style; ringRect() relies on that to return an empty rectangle.
LookCard* LookStep::card(ThemeStyle style) const {
    for (LookCard* c : cards_)
        if (c->style() == style) return c;
    return nullptr;
}

QRectF LookStep::ringRect() const {
    LookCard* selected = card(settings_.theme());
    if (!selected) return {};
    // The cards are direct children of the step, so their geometry is already in the overlay's
    // coordinates. Putting them inside a container widget would shift the ring.
    const QRectF to = QRectF(selected->geometry());
    const double m = ringMove_.value();
    // A spring value past 1 counts as arrived, so the ring does not overshoot its card. With no
    // starting rectangle it goes straight to the target. Otherwise all four values blend: from
    // left 40 to left 240, an m of 0.25 gives 90.
    if (m >= 1 || ringFrom_.isEmpty()) return to;
    return QRectF(ringFrom_.left() + (to.left() - ringFrom_.left()) * m,
                  ringFrom_.top() + (to.top() - ringFrom_.top()) * m,
                  ringFrom_.width() + (to.width() - ringFrom_.width()) * m,
                  ringFrom_.height() + (to.height() - ringFrom_.height()) * m);
}

void LookStep::paintEvent(QPaintEvent*) {}

// Brings the cards and the preview in line with the stored theme. Repeated calls cost little,
// since both setters return early when nothing has changed.
void LookStep::sync() {
    for (LookCard* c : cards_)
        c->setSelected(c->style() == settings_.theme());
    preview_->setStyle(settings_.theme());
}

// MARK: tools

ToolTile::ToolTile(ToolID tool, QWidget* parent) : OBButtonBase(parent), tool_(tool) {
    const QString title = qs(QuorvelKit::title(tool));
    // The text must be set before setOn(), which builds the tool tip from text().
    setText(title);
    setAccessibleName(title);
    setFixedHeight(50);
    setMinimumWidth(40);
    setOn(true);
}

void ToolTile::setOn(bool on) {
    // A locked tile stays on whatever the caller asks, so the drawing and the spoken state cannot
    // show it as off.
    on_ = on || locked();
    const QString title = text();
    setToolTip(locked() ? QStringLiteral("Home is always on")
                        : (on_ ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + title);
    setAccessibleDescription(locked() ? QStringLiteral("Always on")
                                      : (on_ ? QStringLiteral("On") : QStringLiteral("Off")));
    update();
}

void ToolTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    applyPress(p);
    const QRectF r(rect());
    const QColor c = OB::rgb(QuorvelKit::accentHex(tool_));
    // The hover value comes from a spring and may pass its ends, so it is clamped before it is
    // used for opacity. Half way, a tile that is on is filled at 0.0725 and one that is off at
    // 0.025.
    const double h = std::clamp(hoverAmount(), 0.0, 1.0);
    QPainterPath shape;
    shape.addRoundedRect(r, 12, 12);
    p.fillPath(shape, on_ ? OB::white(0.055 + (0.09 - 0.055) * h) : OB::white(0.015 + 0.02 * h));
    QPainterPath edge;
    edge.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
    QColor stroke = c;
    stroke.setAlphaF(0.35f);
    p.setPen(QPen(on_ ? stroke : OB::white(0.06), 1));
    p.drawPath(edge);
    const QRectF box(8, (r.height() - 28) / 2, 28, 28);
    QPainterPath square;
    square.addRoundedRect(box, 8, 8);
    QColor boxFill = c;
    boxFill.setAlphaF(0.16f);
    p.fillPath(square, on_ ? boxFill : OB::white(0.04));
    // A name that the symbol registry does not know leaves the box empty, and the rest of the tile
    // still paints.
    if (auto symbol = Symbol::named(QuorvelKit::symbol(tool_)))
        drawSymbol(p, *symbol, box, 12.5, on_ ? c : OB::tertiaryText());
    // The title on one line, shrinking to 80 % before it is cut.
    QFont font = Fonts::system(12, Fonts::Weight::medium);
    // What is left after the symbol box, its gap of 8, and 22 points for the badge and its margin:
    // 134 on a tile 200 wide. On a very narrow tile it turns negative, hence the checks below.
    const double room = r.width() - (box.right() + 8) - 6 - 16;
    const double wide = QFontMetricsF(font).horizontalAdvance(text());
    // The size falls in proportion to the overflow. With 134 points of room, a title 150 wide is
    // set at 10.72; one 200 wide would need 8.04, stops at 9.6 and is then cut with an ellipsis.
    if (wide > room && room > 0)
        font = Fonts::system(std::max(12 * 0.8, 12 * room / wide), Fonts::Weight::medium);
    p.setFont(font);
    p.setPen(on_ ? OB::primaryText() : OB::tertiaryText());
    const QRectF titleRect(box.right() + 8, 0, std::max(0.0, room), r.height());
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(text(), Qt::ElideRight, titleRect.width()));
    const QRectF badge(r.right() - 6 - 12, 6, 12, 12);
    if (locked())
        drawSymbol(p, Symbol("lock.fill"), badge, 8, OB::tertiaryText());
    else if (on_)
        drawSymbol(p, Symbol("checkmark.circle.fill"), badge, 11, c);
    else
        drawSymbol(p, Symbol("circle"), badge, 11, OB::white(0.2));
}

PresetChip::PresetChip(const QString& title, QWidget* parent) : OBButtonBase(parent) {
    setText(title);
    setAccessibleName(title);
    // Measured with the same font that paintEvent uses, plus 12 points at either end. If the two
    // fonts drift apart, the title no longer fits its capsule.
    const double w = QFontMetricsF(Fonts::system(12, Fonts::Weight::semibold)).horizontalAdvance(title) + 24;
    setFixedSize(int(std::ceil(w)), 26);
}

void PresetChip::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

void PresetChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    applyPress(p);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), 13, 13);
    p.fillPath(capsule, selected_ ? OB::white(1) : OB::white(0.08));
    QColor ink(0, 0, 0);
    ink.setAlphaF(0.9f);
    p.setPen(selected_ ? ink : OB::primaryText());
    p.setFont(Fonts::system(12, Fonts::Weight::semibold));
    p.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

// Builds the header, the row with the count and two presets, and the grid of tiles. Hiding or
// showing a tool refreshes the existing tiles, while a new order rebuilds them.
ToolsStep::ToolsStep(AppSettings& settings, QWidget* parent)
    : OnboardingStepView(parent), settings_(settings) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new StepHeader(
        QStringLiteral("Your tools"),
        QStringLiteral("Tap a tool to show or hide it in the dock. Home is always on."), this));
    auto* presets = new QWidget(this);
    auto* row = new QHBoxLayout(presets);
    row->setContentsMargins(36, 22, 36, 0);
    row->setSpacing(8);
    count_ =
        OB::styledLabel(QString(), Fonts::system(12, Fonts::Weight::semibold), OB::secondaryText(), presets);
    allOn_ = new PresetChip(QStringLiteral("All on"), presets);
    essentials_ = new PresetChip(QStringLiteral("Essentials"), presets);
    row->addWidget(count_);
    row->addStretch(1);
    row->addWidget(allOn_);
    row->addWidget(essentials_);
    column->addWidget(presets);
    OBAppear::attach(presets, 2);
    // An empty hidden set means every tool is shown. The chip does not mark itself as selected;
    // sync() works that out from the set, so toggling single tiles can select it too.
    connect(allOn_, &QAbstractButton::clicked, this, [this] { settings_.setHidden({}); });
    connect(essentials_, &QAbstractButton::clicked, this,
            [this] { settings_.setHidden(QuorvelKit::ToolPresets::essentialsHidden()); });
    grid_ = new QWidget(this);
    auto* gridLayout = new QGridLayout(grid_);
    gridLayout->setContentsMargins(36, 12, 36, 0);
    gridLayout->setHorizontalSpacing(10);
    gridLayout->setVerticalSpacing(10);
    for (int c = 0; c < 5; ++c)
        gridLayout->setColumnStretch(c, 1);
    column->addWidget(grid_);
    column->addStretch(1);
    layoutGrid();
    connect(&settings_, &AppSettings::hiddenChanged, this, [this] { sync(); });
    connect(&settings_, &AppSettings::orderChanged, this, [this] { layoutGrid(); });
}

// Rebuilds the tiles in the stored order. The old ones are retired and dropped from the list
// first, so the closing sync() reaches the new tiles alone, and it is needed because a new tile
// starts as on.
void ToolsStep::layoutGrid() {
    for (ToolTile* t : tiles_)
        retire(t);
    tiles_.clear();
    auto* gridLayout = static_cast<QGridLayout*>(grid_->layout());
    int position = 0;
    for (ToolID tool : settings_.order()) {
        // Skipped before position advances, so a retired tool leaves no gap in the grid.
        if (QuorvelKit::isRetired(tool)) continue;
        auto* tile = new ToolTile(tool, grid_);
        connect(tile, &QAbstractButton::clicked, this, [this, tool] {
            // Home has no off state, so its click writes nothing.
            if (tool == ToolID::home) return;
            settings_.setHidden(QuorvelKit::ToolPresets::toggled(settings_.hidden(), tool));
        });
        // Five tiles to a row: position 7 goes to row 1, column 2.
        gridLayout->addWidget(tile, position / 5, position % 5);
        OBAppear::attach(tile, std::min(position, 12) + 3);
        tiles_.push_back(tile);
        ++position;
    }
    sync();
}

ToolTile* ToolsStep::tile(ToolID tool) const {
    for (ToolTile* t : tiles_)
        if (t->tool() == tool) return t;
    return nullptr;
}

// Derives the count, both chips and the tiles from the one hidden set, so they cannot disagree.
void ToolsStep::sync() {
    const auto& hidden = settings_.hidden();
    setLabelText(count_, qs(QuorvelKit::ToolPresets::countText(hidden)));
    allOn_->setSelected(QuorvelKit::ToolPresets::allOnSelected(hidden));
    essentials_->setSelected(QuorvelKit::ToolPresets::essentialsSelected(hidden));
    for (ToolTile* t : tiles_)
        t->setOn(QuorvelKit::ToolPresets::isOn(t->tool(), hidden));
}

// MARK: done

RecapTile::RecapTile(const QString& label, QWidget* parent) : QWidget(parent), label_(label) {
    setFixedHeight(48);
    setMinimumWidth(60);
}

// Until the first call the tile has no symbol, and paintEvent then draws just the box.
void RecapTile::set(Symbol symbol, QColor tint, const QString& value) {
    symbol_ = symbol;
    tint_ = tint;
    value_ = value;
    // One element: label and value together.
    setAccessibleName(label_);
    setAccessibleDescription(value);
    update();
}

void RecapTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(rect());
    QPainterPath shape;
    shape.addRoundedRect(r, 12, 12);
    p.fillPath(shape, OB::surface());
    QPainterPath edge;
    edge.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
    p.setPen(QPen(OB::hairline(), 1));
    p.drawPath(edge);
    const QRectF box(10, (r.height() - 28) / 2, 28, 28);
    QPainterPath square;
    square.addRoundedRect(box, 8, 8);
    QColor fill = tint_;
    fill.setAlphaF(0.15f);
    p.fillPath(square, fill);
    if (symbol_) drawSymbol(p, *symbol_, box, 12, tint_);
    const double x = box.right() + 10;
    const double room = std::max(0.0, r.width() - x - 10);
    p.setFont(Fonts::system(9.5, Fonts::Weight::bold, Fonts::Design::standard, 0.6));
    p.setPen(OB::tertiaryText());
    p.drawText(QRectF(x, 9, room, 13), Qt::AlignLeft | Qt::AlignVCenter, label_.toUpper());
    // The value on one line: it shrinks to 80 % before it is cut.
    QFont font = Fonts::system(12.5, Fonts::Weight::semibold);
    const double wide = QFontMetricsF(font).horizontalAdvance(value_);
    // Shrinks as the tool tiles do: with 142 points of room, a value 160 wide is set at about
    // 11.1, and no value goes below 10 before it is cut.
    if (wide > room && room > 0)
        font = Fonts::system(std::max(12.5 * 0.8, 12.5 * room / wide), Fonts::Weight::semibold);
    p.setFont(font);
    p.setPen(OB::primaryText());
    p.drawText(QRectF(x, 23, room, 17), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(value_, Qt::ElideRight, room));
}

// finish may be empty and alerts may be null; both are checked where they are used. The recap
// tiles are made in a fixed order that sync() depends on.
DoneStep::DoneStep(AppSettings& settings, AgentAlertsLink* alerts, std::function<void()> finish,
                   QWidget* parent)
    : OnboardingStepView(parent), settings_(settings), alerts_(alerts), finish_(std::move(finish)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    check_ = new DrawnCheck(58, OB::green(), this);
    // The check's widget carries room for its glow; the mark itself is 58.
    column->addWidget(check_, 0, Qt::AlignHCenter);
    column->addSpacing(16 - 12);
    auto* title = OB::styledLabel(QStringLiteral("You're all set"), Fonts::system(28, Fonts::Weight::bold),
                                  OB::primaryText(), this);
    column->addWidget(title, 0, Qt::AlignHCenter);
    OBAppear::attach(title, 0, 0.2);
    column->addSpacing(6);
    auto* subtitle = OB::styledLabel(QStringLiteral("Everything here can be changed later in Settings."),
                                     Fonts::system(13.5), OB::secondaryText(), this);
    column->addWidget(subtitle, 0, Qt::AlignHCenter);
    OBAppear::attach(subtitle, 1, 0.2);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(64, 24, 64, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    const std::array<QString, 5> labels{QStringLiteral("Look"), QStringLiteral("Tools"),
                                        QStringLiteral("Opens on"), QStringLiteral("Shortcut"),
                                        QStringLiteral("Agent alerts")};
    // Five tiles in three columns, so the last one lands in row 1, column 1. The index in recaps_
    // is the index of its label, and sync() fills the tiles by that number.
    for (int i = 0; i < 5; ++i) {
        auto* tile = new RecapTile(labels[std::size_t(i)], this);
        grid->addWidget(tile, i / 3, i % 3);
        OBAppear::attach(tile, 2 + i, 0.2);
        recaps_.push_back(tile);
    }
    column->addLayout(grid);
    column->addSpacing(18 - 14);
    open_ = OB::primaryButton(
        QStringLiteral("Open Quorvel"), Symbol("arrow.up"), true,
        [this] {
            // Calling an empty std::function throws, so without a finish callback the button does
            // nothing.
            if (finish_) finish_();
        },
        this);
    column->addWidget(open_, 0, Qt::AlignHCenter);
    OBAppear::attach(open_, 8, 0.2);
    auto* hint = new QWidget(this);
    auto* hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(0, 12 - 14, 0, 0);
    hintRow->setSpacing(6);
    hintSymbol_ = new QLabel(hint);
    // Plain text stops QLabel from guessing whether the string is markup, so the glyph is shown as
    // it is.
    hintSymbol_->setTextFormat(Qt::PlainText);
    hintSymbol_->setFont(Icons::font(11));
    // 97 of 255 is 38 %, the strength of the tertiary text beside it.
    hintSymbol_->setStyleSheet(QStringLiteral("background: transparent; color: rgba(255,255,255,97);"));
    hintText_ = OB::styledLabel(QString(), Fonts::system(12), OB::tertiaryText(), hint);
    hintRow->addWidget(hintSymbol_);
    hintRow->addWidget(hintText_);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    OBAppear::attach(hint, 9, 0.2);
    column->addStretch(1);
    connect(&settings_, &AppSettings::themeChanged, this, [this] { sync(); });
    connect(&settings_, &AppSettings::hiddenChanged, this, [this] { sync(); });
    connect(&settings_, &AppSettings::openModeChanged, this, [this] { sync(); });
    if (alerts_) {
        connect(alerts_, &AgentAlertsLink::changed, this, [this] { sync(); });
        // The hooks as they are on disk now, including any just installed.
        alerts_->refreshHookState();
    }
    sync();
}

// Goes through the button's own click, so the default action and a press end in the same callback.
bool DoneStep::pressDefault() {
    open_->click();
    return true;
}

// Rewrites the whole recap on any change instead of tracking which part moved. Without an alerts
// link, both agents count as off.
void DoneStep::sync() {
    const OpenMode mode = settings_.openMode();
    recaps_[0]->set(Symbol("paintpalette.fill"), OB::rgb(0xBF5AF2),
                    qs(QuorvelKit::DoneSummary::lookName(settings_.theme())));
    recaps_[1]->set(Symbol("square.grid.3x3.fill"), OB::rgb(0xFF9F0A),
                    qs(QuorvelKit::ToolPresets::countText(settings_.hidden())));
    // The same symbol serves the "Opens on" tile and the hint under the button, so the two always
    // match.
    const Symbol modeSymbol = Symbol::namedOrFallback(QuorvelKit::DoneSummary::openModeSymbol(mode));
    recaps_[2]->set(modeSymbol, OB::rgb(0x0A84FF), qs(QuorvelKit::DoneSummary::openModeWord(mode)));
    recaps_[3]->set(Symbol("command"), OB::rgb(0x64D2FF), qs(QuorvelKit::kHotkeyText));
    const bool claude = alerts_ && alerts_->claudeOn();
    const bool codex = alerts_ && alerts_->codexOn();
    recaps_[4]->set(Symbol("bell.badge.fill"), OB::rgb(0xD97757),
                    qs(QuorvelKit::DoneSummary::agents(claude, codex)));
    hintSymbol_->setText(modeSymbol.glyph());
    setLabelText(hintText_, qs(QuorvelKit::DoneSummary::openHint(mode)));
}

// Registers one factory per step; a view is built when its factory is called. The settings pointer
// in the context is dereferenced and must not be null, while alerts is passed on as a pointer and
// may be.
void installFirstRunSteps() {
    OnboardingStepViews::install(OnboardingStep::look,
                                 [](const StepContext& c, QWidget* parent) -> OnboardingStepView* {
                                     return new LookStep(*c.settings, parent);
                                 });
    OnboardingStepViews::install(OnboardingStep::tools,
                                 [](const StepContext& c, QWidget* parent) -> OnboardingStepView* {
                                     return new ToolsStep(*c.settings, parent);
                                 });
    OnboardingStepViews::install(OnboardingStep::done,
                                 [](const StepContext& c, QWidget* parent) -> OnboardingStepView* {
                                     return new DoneStep(*c.settings, c.alerts, c.finish, parent);
                                 });
}

} // namespace Quorvel
