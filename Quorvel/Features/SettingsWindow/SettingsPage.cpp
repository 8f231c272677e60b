/*
 * Lays out a settings page as one scrolling column and paints the hero at its top. Every moving
 * part of the hero is computed from one clock value in seconds, so a paint at a given time gives
 * the same frame and nothing else has to be stepped. The page puts each section below the hero
 * behind a spacer of its own. Whatever hides or shows sections has to be followed by a sync of
 * those spacers, which a search does itself. A request to scroll to a section waits in a string
 * until the page is visible, because positions are only useful once the column is laid out.
 */
#include "Quorvel/Features/SettingsWindow/SettingsPage.h"
#include "Quorvel/Foundation/QtText.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Features/SettingsWindow/SettingsHeroArt.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace Quorvel {

using QuorvelKit::SettingsTab;
using QuorvelKit::SettingsTabs;
using SettingsMotion::curveProgress;
using SettingsMotion::springProgress;

namespace {
// The clamp matters because fromRgbF gives an invalid colour for an alpha outside 0 to 1.
QColor white(double a) {
    return QColor::fromRgbF(1, 1, 1, float(std::clamp(a, 0.0, 1.0)));
}
// Longer than SettingsHeroArt::kSettleTime (3.2), so the picture has reached its final arrangement
// before the clock stops.
constexpr double kTotal = 4.0; // seconds the entrance clock runs

// Height of `text` wrapped to `width`. The 10000 is just room enough that the height does not
// limit the wrapping. Measuring and painting both use this, so the hero's height fits the text
// drawn in it.
double textHeight(const QString& text, const QFont& font, double width) {
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text).height();
}
} // namespace

SettingsHero::SettingsHero(SettingsTab tab, std::optional<SettingsHeroChip> chip, QWidget* parent)
    : QWidget(parent), tab_(tab), chip_(std::move(chip)) {
    setObjectName(QStringLiteral("SettingsHero"));
    // The title and subtitle are painted, not held in labels, so the accessible name is where a
    // screen reader finds them.
    setAccessibleName(qs(SettingsTabs::title(tab)) + QStringLiteral("\n") + qs(SettingsTabs::subtitle(tab)));
    if (chip_) setAccessibleDescription(chip_->text);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a layout does not ask heightForWidth, and a subtitle that wraps onto more
    // lines would not make the card taller.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    clock_.setOnChange([this] { update(); });
}

// An equal chip returns early and costs no layout. Otherwise the geometry is announced as well as
// the repaint, since gaining or losing a chip changes the height the hero asks for.
void SettingsHero::setChip(std::optional<SettingsHeroChip> chip) {
    if (chip == chip_) return;
    chip_ = std::move(chip);
    setAccessibleDescription(chip_ ? chip_->text : QString());
    updateGeometry();
    update();
}

// The entrance plays on the first show only; coming back to the page finds it finished. The clock
// runs linearly to kTotal over kTotal seconds, so its value can be read directly as elapsed
// seconds. Whether the chip ripples is also decided here, once: a chip that turns live later gets
// a still ring.
void SettingsHero::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    started_ = true;
    // A chip that is live when the hero comes on screen ripples once.
    rippleOnStart_ = chip_ && chip_->live;
    // Under Reduce Motion the clock jumps to its end: drawn complete.
    clock_.animateTo(kTotal, kTotal, QuorvelKit::TimingCurve::linear());
}

// What the fixed parts leave for the text: they add up to 318, so a hero 664 wide leaves 346.
// Below a width of 398 the floor of 80 takes over.
double SettingsHero::textWidth(int width) const {
    // 20 padding + 70 tile + 16 | text | 16 + 176 art + 20 padding
    return std::max(80.0, width - 20.0 - 70 - 16 - 16 - 176 - 20);
}

// Title, 5 points, wrapped subtitle and, with a chip, another 30 (two gaps of 5 and the chip's
// 20). The 36 is the room above and below together, so content up to 96 tall keeps the minimum of
// 132. paintEvent adds up the same block to centre it; change both together.
int SettingsHero::heightForWidth(int width) const {
    const double tw = textWidth(width);
    double h = QFontMetricsF(Fonts::system(22, Fonts::Weight::bold)).height() + 5 +
               textHeight(qs(SettingsTabs::subtitle(tab_)), Fonts::system(12), tw);
    if (chip_) h += 5 + 5 + 20;
    return int(std::ceil(std::max(132.0, h + 36)));
}

QSize SettingsHero::sizeHint() const {
    // 664 is the widest column, 720, less its side margins of 28 each.
    return {664, heightForWidth(664)};
}

// Paints back to front: surface, tile, text, picture, band of light, rim. Each motion takes `t`
// less its own delay, and the progress functions give 0 until that delay has passed.
void SettingsHero::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = clock_.value();
    const QRectF r = QRectF(rect());
    const QPainterPath card = SettingsPaint::rounded(r, 18);
    const QColor tint = SettingsPalette::rgb(SettingsTabs::heroTint(tab_));

    // The surface: near-black, the page colour, a glow, a faint light, dots.
    p.save();
    // Holds until the matching restore just before the rim, and keeps the square fills and the
    // oversized band inside the rounded corners.
    p.setClipPath(card);
    p.fillRect(r, QColor(12, 12, 16));
    auto tinted = [&](double a) {
        QColor c = tint;
        c.setAlphaF(float(a));
        return c;
    };
    QLinearGradient lg(r.topLeft(), r.bottomRight());
    lg.setColorAt(0, tinted(0.72));
    lg.setColorAt(0.5, tinted(0.34));
    lg.setColorAt(1, tinted(0.12));
    p.fillRect(r, lg);
    QRadialGradient glow(QPointF(r.left() + 0.88 * r.width(), r.top() + 0.12 * r.height()), 230);
    glow.setColorAt(0, tinted(0.6));
    glow.setColorAt(1, tinted(0));
    p.fillRect(r, glow);
    QRadialGradient light(QPointF(r.left() + 0.04 * r.width(), r.top()), 190);
    light.setColorAt(0, white(0.10));
    light.setColorAt(1, white(0));
    p.fillRect(r, light);
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.07));
    // Dots sit half a step in from the top and left edges. A card 132 tall gets nine rows, at 7 to
    // 119.
    for (double y = 7; y < r.height(); y += 14)
        for (double x = 7; x < r.width(); x += 14)
            p.drawEllipse(QRectF(x, y, 1.2, 1.2));

    // Entrance: tile springs up, text slides in 0.08 s later.
    const double k = springProgress(SettingsMotion::kEntrance, t);
    const double kt = springProgress(SettingsMotion::kEntrance, t - 0.08);
    const QPointF tileCentre(r.left() + 20 + 35, r.center().y());
    p.save();
    // With the origin at the tile's centre, the scale and the rotation below turn about that
    // centre and not the card's corner.
    p.translate(tileCentre);
    // At k = 0 the tile is 0.55 of its size and turned by -16 degrees; at k = 1 it is full size
    // and upright. Should the spring pass 1, the size follows it, while the opacity is clamped.
    const double ts = 0.55 + 0.45 * k;
    p.scale(ts, ts);
    p.rotate(-16 * (1 - k));
    p.setOpacity(std::clamp(k, 0.0, 1.0));
    const QRectF box(-35, -35, 70, 70);
    p.setBrush(white(0.10));
    p.drawPath(SettingsPaint::rounded(box, 21));
    p.setPen(QPen(white(0.18), 0.75));
    p.setBrush(Qt::NoBrush);
    // Inset by half the line's width so that the whole stroke stays within the tile; the radius
    // shrinks by about as much to keep the corners parallel.
    p.drawPath(SettingsPaint::rounded(box.adjusted(0.375, 0.375, -0.375, -0.375), 20.6));
    p.setPen(Qt::NoPen);
    SettingsPaint::tile(p, {0, 0},
                        {qs(SettingsTabs::symbol(tab_)), SettingsPalette::rgb(SettingsTabs::tint(tab_)), 54,
                         Qt::white, 0, true});
    p.restore();

    const double tx = r.left() + 20 + 70 + 16;
    const double tw = textWidth(width());
    const QFont titleFont = Fonts::system(22, Fonts::Weight::bold);
    const QFont subFont = Fonts::system(12);
    const QString subtitle = qs(SettingsTabs::subtitle(tab_));
    double blockH = QFontMetricsF(titleFont).height() + 5 + textHeight(subtitle, subFont, tw);
    if (chip_) blockH += 5 + 5 + 20;
    // From here `y` walks down the block, each part adding its height and gap before the next is
    // drawn.
    double y = r.center().y() - blockH / 2;
    p.save();
    p.setOpacity(std::clamp(kt, 0.0, 1.0));
    // The text starts 12 points to the right of its place and moves left as it fades in.
    p.translate(12 * (1 - kt), 0);
    p.setFont(titleFont);
    p.setPen(Qt::white);
    const double th = QFontMetricsF(titleFont).height();
    p.drawText(QRectF(tx, y, tw, th), Qt::AlignLeft | Qt::AlignVCenter, qs(SettingsTabs::title(tab_)));
    y += th + 5;
    p.setFont(subFont);
    p.setPen(white(0.74));
    const double sh = textHeight(subtitle, subFont, tw);
    p.drawText(QRectF(tx, y, tw, sh), Qt::AlignLeft | Qt::TextWordWrap, subtitle);
    y += sh;
    if (chip_) {
        y += 5 + 5;
        const QFont chipFont = Fonts::system(9.5, Fonts::Weight::bold, Fonts::Design::standard, 0.8);
        // Upper-cased before measuring, since capitals are wider and the chip's width comes from
        // these words.
        const QString words = chip_->text.toUpper();
        // Left padding 9, dot 6, gap 6, the words, right padding 9.
        const double w = 9 + 6 + 6 + QFontMetricsF(chipFont).horizontalAdvance(words) + 9;
        const QRectF chip(tx, y, w, 20);
        p.setBrush(white(0.12));
        p.setPen(QPen(white(0.18), 0.5));
        p.drawRoundedRect(chip, 10, 10);
        const QPointF dot(chip.left() + 9 + 3, chip.center().y());
        const QColor green(50, 215, 75);
        if (chip_->live) {
            // The ring rests behind the dot and, once, grows while fading.
            double rs = 1, ro = 0.9;
            if (rippleOnStart_) {
                // Runs from 0.6 to 1.8 seconds. At half progress the ring's radius is 3 × 1.9 =
                // 5.7 with alpha 0.45; at the end it is 8.4 and fully transparent.
                const double rk = curveProgress(QuorvelKit::TimingCurve::easeOut(), 1.2, t - 0.6);
                rs = 1 + 1.8 * rk;
                ro = 0.9 * (1 - rk);
            }
            QColor ring = green;
            ring.setAlphaF(float(ro));
            p.setPen(QPen(ring, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(dot, 3 * rs, 3 * rs);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(chip_->live ? green : white(0.45));
        p.drawEllipse(dot, 3, 3);
        p.setFont(chipFont);
        p.setPen(white(0.9));
        p.drawText(QRectF(chip.left() + 9 + 6 + 6, chip.top(), w, chip.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, words);
    }
    p.restore();

    // The picture.
    const QRectF art(r.right() - 20 - 176, r.center().y() - 50, 176, 100);
    SettingsHeroArt::paint(p, art, tab_, t);

    // The band of light that sweeps once across the card.
    const double sweep = -1.3 + 2.6 * curveProgress(QuorvelKit::TimingCurve::easeInOut(), 1.1, t - 0.3);
    // At either end value the band is skipped: up to 0.3 seconds and from 1.4 on. On a card 664
    // wide those ends lie about 600 points from the centre, well past the edge at 332, so the band
    // enters and leaves unseen.
    if (sweep > -1.3 && sweep < 1.3) {
        p.save();
        p.translate(r.center().x() + sweep * (r.width() / 2 + 130), r.center().y());
        p.rotate(20);
        QLinearGradient band(-65, 0, 65, 0);
        band.setColorAt(0, white(0));
        band.setColorAt(0.5, white(0.14));
        band.setColorAt(1, white(0));
        // Twice the card's height, so that the tilted band still reaches both the top and the
        // bottom edge.
        p.fillRect(QRectF(-65, -r.height(), 130, 2 * r.height()), band);
        p.restore();
    }
    p.restore();
    // The rim.
    QLinearGradient rim(r.topLeft(), r.bottomLeft());
    rim.setColorAt(0, white(0.28));
    rim.setColorAt(1, white(0.05));
    p.setPen(QPen(QBrush(rim), 0.75));
    p.setBrush(Qt::NoBrush);
    p.drawPath(SettingsPaint::rounded(r.adjusted(0.375, 0.375, -0.375, -0.375), 17.6));
}

// --- Page ---

SettingsPage::SettingsPage(SettingsTab tab, std::optional<SettingsHeroChip> chip, QWidget* parent)
    : QScrollArea(parent), tab_(tab) {
    setObjectName(QStringLiteral("SettingsPage"));
    setAccessibleName(qs(SettingsTabs::title(tab)));
    // The page only holds its controls: the keyboard goes to them, and a
    // control it reaches is scrolled into view.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Lets the scroll area size the holder to the view, so the column reflows instead of scrolling
    // sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(holder);
    column_->setMaximumWidth(720);
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(28, 30, 28, 36);
    layout_->setSpacing(0);
    outer->addStretch(0);
    outer->addWidget(column_, 1);
    outer->addStretch(0);
    hero_ = new SettingsHero(tab, std::move(chip), column_);
    layout_->addWidget(hero_);
    // The stretch takes the spare height below the last section. It has to stay the last item,
    // because addSection inserts just before it.
    layout_->addStretch(1);
    setWidget(holder);
    // QScrollArea fills the widget it holds; the window's background shows through instead.
    holder->setAutoFillBackground(false);
    // The hero's coloured shadow falls outside its card, so the column draws it.
    column_->installEventFilter(this);
}

// Runs before the column handles its own paint, and the hero, being a child, is painted afterwards
// on top of the shadow. The event is then passed on, since QScrollArea uses this same filter for
// its own work.
bool SettingsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == column_ && event->type() == QEvent::Paint && hero_) {
        QPainter p(column_);
        p.setRenderHint(QPainter::Antialiasing);
        QColor shadow = SettingsPalette::rgb(SettingsTabs::heroTint(tab_));
        shadow.setAlphaF(0.28f);
        SettingsPaint::shadow(p, SettingsPaint::rounded(QRectF(hero_->geometry()), 18), shadow, 16, {0, 8});
    }
    return QScrollArea::eventFilter(watched, event);
}

void SettingsPage::addSection(QWidget* section) {
    // 22 points between items; the hero keeps 10 of them under itself for
    // its shadow. A hidden section takes no room: its spacing hides with it.
    auto* gap = new QWidget(column_);
    gap->setFixedHeight(22);
    gap->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The index is read afresh for each insert. With only the hero and the stretch (count 2), the
    // gap goes to 1 and the section to 2, still ahead of the stretch.
    layout_->insertWidget(layout_->count() - 1, gap);
    layout_->insertWidget(layout_->count() - 1, section);
    // Kept as guarded pointers, so a section deleted elsewhere reads as null in syncGaps.
    gaps_.push_back({gap, section});
}

void SettingsPage::addWidget(QWidget* widget) {
    addSection(widget);
}

// The gaps come last because they copy the visibility that the search has just set.
void SettingsPage::applySearch(const SettingsSearch& search) {
    search_ = search;
    applySettingsSearch(column_, search);
    syncGaps();
}

// isHidden tells the item's own state, whether or not the page is on screen, so this also works
// before the page is shown.
void SettingsPage::syncGaps() {
    for (auto& [gap, item] : gaps_)
        if (gap && item) gap->setVisible(!item->isHidden());
}

// A second call before the page is shown replaces the first title.
void SettingsPage::reveal(const QString& title) {
    revealing_ = title;
    if (isVisible()) revealNow();
}

void SettingsPage::showEvent(QShowEvent* e) {
    QScrollArea::showEvent(e);
    if (!revealing_.isEmpty()) revealNow();
}

void SettingsPage::revealNow() {
    // Emptied before the search for the section, so each request is tried once and a later show
    // does not scroll again, even when no title matched.
    const QString title = std::exchange(revealing_, QString());
    // The loop does not stop at a match: of several visible sections with this title, the last one
    // found is used.
    SettingsSection* section = nullptr;
    for (auto* s : column_->findChildren<SettingsSection*>())
        if (s->title() == title && !s->isHidden()) section = s;
    if (!section) return;
    // The column's places are what the scroll needs: lay it out now rather
    // than on the next turn, and let the scroll area size it.
    column_->layout()->activate();
    widget()->layout()->activate();
    // Delivers the waiting layout requests at once. The scroll bar limits its value to its current
    // range, so with an outdated range the page could stop short of the section.
    QCoreApplication::sendPostedEvents(widget(), QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(column_, QEvent::LayoutRequest);
    // A little of what comes before, so the title does not touch the edge.
    constexpr int kAbove = 16;
    // A section at 500 scrolls to 484. Near the top or the end the scroll bar limits the value to
    // its range.
    verticalScrollBar()->setValue(section->mapTo(widget(), QPoint(0, 0)).y() - kAbove);
}

void SettingsPage::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    // The column stays 720 points wide and centred in a wide page area.
    const int w = std::min(720, e->size().width());
    // The event carries the view's size. A view 900 wide gives a column of 720 with 90 on either
    // side; one 600 wide gives 600.
    column_->setFixedWidth(w);
}

} // namespace Quorvel
