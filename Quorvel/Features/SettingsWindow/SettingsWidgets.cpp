/*
 * Supplies the building blocks of the settings pages, from painting helpers up to rows and
 * sections. A search enters through applySettingsSearch, which lets sections hide themselves and
 * rows mark their titles, both asking SettingsSearch::hits. Hover enters at a row, which lifts its
 * icon; the icon's spring then repaints or moves it frame by frame. Switches, key caps, badges,
 * dividers, rows and cards look up theme colours while painting, whereas SettingsLabel stores its
 * colour in a QPalette and therefore has to listen for appearance changes. Fixed-size widgets
 * measure and paint with the same numbers, so a change to one has to be made in both places.
 */
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Features/SettingsWindow/SettingsKeyboard.h"
#include "Quorvel/Shell/AppIcon.h"
#include "QuorvelKit/SettingsWindow/SettingsRules.h"
#include "QuorvelKit/SettingsWindow/SettingsSearchText.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Quorvel {

using QuorvelKit::SettingsSearchText;

// Both hits() and SettingsView::currentSearch take the locale from here, so page-level and
// row-level matching follow the same language rules.
std::string currentSearchLocale() {
    return QLocale().name().toStdString();
}

bool SettingsSearch::active() const {
    return SettingsSearchText::isSearch(query.toStdString());
}

bool SettingsSearch::hits(const QString& text) const {
    return SettingsSearchText::contains(text.toStdString(), query.toStdString(), currentSearchLocale());
}

namespace SettingsPaint {

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Returns before touching the painter when the colour is fully transparent; otherwise pen, brush
// and translation are restored, so callers can go on with their own state.
void shadow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius, QPointF offset) {
    if (color.alphaF() <= 0) return;
    p.save();
    p.translate(offset);
    // A blur drawn as strokes of growing width around the shape: the
    // shadow is densest at the edge and fades out over `radius`.
    const int steps = std::clamp(int(std::ceil(radius)), 2, 10);
    QColor c = color;
    // The strokes overlap, so each carries only a share of the alpha. Radius 1.5 gives 2 steps at
    // 0.4 of the colour's alpha each; radius 5.6 gives 6 steps at about 0.13.
    c.setAlphaF(float(std::min(1.0, color.alphaF() * 0.8 / steps)));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= steps; ++i) {
        // A pen is centred on the outline, so only half its width falls outside: a width of 2 *
        // radius in the last step reaches exactly `radius` beyond the shape.
        p.setPen(QPen(c, 2.0 * radius * i / steps, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(shape);
    }
    p.setPen(Qt::NoPen);
    // The strokes cover just a band around the outline; this fill darkens the inside, which shows
    // where the shape drawn on top is translucent.
    QColor core = color;
    core.setAlphaF(float(std::min(1.0, color.alphaF() * 0.4)));
    p.setBrush(core);
    p.drawPath(shape);
    p.restore();
}

// Picks a glyph that stays readable on the tile by weighing the channels into a brightness from 0
// to 1. Full yellow (255, 255, 0) gives 0.886 and gets the dark glyph; an orange-yellow (255, 204,
// 0) gives 0.77 and keeps white.
QColor toolGlyph(QuorvelKit::Rgb c) {
    const double l = (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255.0;
    return l > 0.88 ? QColor::fromRgbF(0, 0, 0, 0.72f) : QColor(Qt::white);
}

SettingsTileStyle toolTile(QuorvelKit::ToolID tool, double size, double lift) {
    const auto rgb = QuorvelKit::accentRgb(tool);
    const auto sym = QuorvelKit::symbol(tool);
    // The symbol is converted by its length, so it need not end in a zero byte.
    return {QString::fromUtf8(sym.data(), qsizetype(sym.size())),
            SettingsPalette::rgb(rgb),
            size,
            toolGlyph(rgb),
            lift,
            false};
}

// Draws around the origin after translating to the centre, so the growth from `lift` spreads
// evenly to all sides. A lift of 1 raises the tile by 1 px and enlarges it by 10 %; values up to
// 1.2 let a spring's overshoot show.
void tile(QPainter& p, QPointF centre, const SettingsTileStyle& s) {
    const double lift = std::clamp(s.lift, 0.0, 1.2);
    const double size = s.size;
    p.save();
    p.translate(centre.x(), centre.y() - lift);
    const double scale = 1 + 0.1 * lift;
    p.scale(scale, scale);
    const QRectF r(-size / 2, -size / 2, size, size);
    const QPainterPath shape = rounded(r, 0.28 * size);
    // Shadow: resting, glowing or lifted.
    QColor sc = s.color;
    double radius = 1.2, dy = 1;
    double alpha = 0.18;
    if (s.glow || lift > 0) {
        // The wide shadow grows with the tile but never falls below 3 px: size 28 gives 5.6, size
        // 10 gives 3.
        const double target = std::max(0.2 * size, 3.0);
        // A glowing tile starts at the target, so its radius does not change with lift. Without
        // glow, size 28 at lift 0.5 gives radius 3.4, alpha 0.34 and an offset of 1.5.
        const double from = s.glow ? target : 1.2;
        radius = from + (target - from) * std::min(lift, 1.0);
        alpha = s.glow ? 0.5 : 0.18 + (0.5 - 0.18) * std::min(lift, 1.0);
        dy = 1 + std::min(lift, 1.0);
    }
    // Multiplied by the tile's own alpha, so a translucent tile casts a weaker shadow.
    sc.setAlphaF(float(alpha * s.color.alphaF()));
    shadow(p, shape, sc, radius, {0, dy});
    p.setPen(Qt::NoPen);
    p.setBrush(s.color);
    p.drawPath(shape);
    QLinearGradient sheen(r.topLeft(), r.bottomLeft());
    sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.32f));
    sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    p.setBrush(sheen);
    p.drawPath(shape);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.2f), 0.5));
    // The half-pixel rim is inset by half its width so that it stays inside the tile; the corner
    // radius shrinks by the same amount to keep both curves parallel.
    p.drawPath(rounded(r.adjusted(0.25, 0.25, -0.25, -0.25), 0.28 * size - 0.25));
    Icons::draw(p, Symbol::namedOrFallback(s.symbol.toStdString()), r, 0.48 * size, s.glyph);
    p.restore();
}

void card(QPainter& p, const QRectF& rect, double radius, bool dark) {
    const QPainterPath shape = rounded(rect, radius);
    shadow(p, shape, SettingsPalette::resolve(SettingsColor::shadow, dark), 1.5, {0, 1});
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(SettingsPalette::resolve(SettingsColor::card, dark));
    p.drawPath(shape);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(SettingsPalette::resolve(SettingsColor::stroke, dark), 1));
    // Inset by half the pen's width so the 1 px stroke lies wholly inside `rect`, with the radius
    // reduced to match (12 becomes 11.5).
    p.drawPath(rounded(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    p.restore();
}

void mark(QPainter& p, QPointF centre, double size) {
    // The application's icon, drawn 22 % larger than the mark's box: its
    // own margin brings the body back to the box.
    const double s = 1.22 * size;
    AppIcon::paint(p, QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s));
}

} // namespace SettingsPaint

// --- SettingsLabel ---

SettingsLabel::SettingsLabel(const QString& text, double size, int weight, SettingsText role, QWidget* parent)
    : QLabel(parent), role_(role) {
    // Titles and subtitles are shown literally, even when they contain something that looks like
    // HTML.
    setTextFormat(Qt::PlainText);
    setText(text);
    QFont f = Fonts::system(size);
    f.setWeight(QFont::Weight(weight));
    setFont(f);
    applyColor();
    connect(&SettingsAppearance::shared(), &SettingsAppearance::changed, this, [this] { applyColor(); });
}

void SettingsLabel::setRole(SettingsText role) {
    role_ = role;
    // Choosing a role drops a fixed colour set earlier; otherwise applyColor would keep preferring
    // it.
    fixed_ = QColor();
    applyColor();
}

void SettingsLabel::setFixedColor(const QColor& color) {
    fixed_ = color;
    applyColor();
}

// A valid fixed colour wins over the role and so stays the same across appearance changes, while a
// role's colour is looked up again each time.
void SettingsLabel::applyColor() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, fixed_.isValid() ? fixed_ : SettingsPalette::text(role_));
    setPalette(p);
}

// --- Icons of rows ---

void SettingsRowIcon::setDimmed(double saturation, double opacity) {
    saturation_ = saturation;
    opacity_ = opacity;
    update();
}

SettingsTileView::SettingsTileView(const QString& symbol, const QColor& color, double size, QWidget* parent)
    : SettingsRowIcon(parent), style_{symbol, color, size, Qt::white, 0, false} {
    // The extra 8 px leave 4 on each side for the growth, the rise and the shadow. A 28 px tile at
    // full lift is 30.8 px wide and 1 px higher, which needs 2.4 px at the top. SettingsRow counts
    // on this margin in its spacing.
    setFixedSize(int(std::ceil(size + 8)), int(std::ceil(size + 8)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    lift_.setOnChange([this] { update(); });
}

SettingsTileView* SettingsTileView::forTool(QuorvelKit::ToolID tool, double size, QWidget* parent) {
    // Built with an empty style that is replaced as a whole on the next line; the same size goes
    // to both, so the widget's box and the drawn tile agree.
    auto* v = new SettingsTileView({}, {}, size, parent);
    v->style_ = SettingsPaint::toolTile(tool, size, 0);
    return v;
}

void SettingsTileView::setLifted(bool lifted) {
    // Rows call this on each hover or enabled change; an unchanged state leaves the running spring
    // alone.
    if (lifted == lifted_) return;
    lifted_ = lifted;
    lift_.setTarget(lifted ? 1 : 0, SettingsMotion::kHover);
}

void SettingsTileView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    SettingsTileStyle s = style_;
    s.lift = lift_.value();
    if (saturation_ < 1) {
        // Blends each channel towards the colour's grey by the missing saturation. Pure red at 0.2
        // has grey 0.299, so red becomes 0.439 and green and blue 0.239.
        const float grey = float(0.299 * s.color.redF() + 0.587 * s.color.greenF() + 0.114 * s.color.blueF());
        const float k = float(saturation_);
        s.color = QColor::fromRgbF(grey + (s.color.redF() - grey) * k, grey + (s.color.greenF() - grey) * k,
                                   grey + (s.color.blueF() - grey) * k);
    }
    p.setOpacity(opacity_);
    SettingsPaint::tile(p, QRectF(rect()).center(), s);
}

// --- Brand tile ---

SettingsBrandTile::SettingsBrandTile(Brand brand, double size, double liftGrowth, QWidget* parent)
    : SettingsRowIcon(parent), logo_(new BrandLogo(brand, size, BrandLogo::Style::tile, false, this)),
      size_(size), liftGrowth_(liftGrowth) {
    setFixedSize(int(size) + 8, int(size) + 8);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centres the logo in the box, which is 8 px larger than the logo so that it can grow and cast
    // a shadow.
    logo_->move(4, 4);
    lift_.setOnChange([this] { place(); });
}

void SettingsBrandTile::setLifted(bool lifted) {
    lift_.setTarget(lifted ? 1 : 0, SettingsMotion::kHover);
}

// Resizes the logo about the box's centre and raises it by up to 1 px. Size 24 with a growth of
// 0.1 at full lift gives a side of 26.4 and rounds to a 26 px square at (3, 2) in the 32 px box.
void SettingsBrandTile::place() {
    const double k = lift_.value();
    const double side = size_ * (1 + liftGrowth_ * k);
    const double x = (width() - side) / 2;
    const double y = (height() - side) / 2 - k;
    logo_->setGeometry(int(std::round(x)), int(std::round(y)), int(std::round(side)), int(std::round(side)));
    // The shadow is painted by this widget from the logo's geometry, so moving the child alone
    // would leave it behind.
    update();
}

void SettingsBrandTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double k = lift_.value();
    // From rest to full lift the alpha goes from 0.08 to 0.22, the blur from 1 to 4 and the offset
    // from 0.5 to 2. The logo is a child widget and is drawn over this.
    SettingsPaint::shadow(p, SettingsPaint::rounded(QRectF(logo_->geometry()), 7),
                          QColor::fromRgbF(0, 0, 0, float(0.08 + 0.14 * k)), 1 + 3 * k, {0, 0.5 + 1.5 * k});
}

// --- Layout builders ---

QWidget* SettingsLayout::hstack(std::initializer_list<QWidget*> items, int spacing) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(spacing);
    for (auto* i : items)
        h->addWidget(i, 0, Qt::AlignVCenter);
    return w;
}

QStringList SettingsLayout::list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

QStringList SettingsLayout::list(const std::vector<std::string>& items) {
    QStringList out;
    for (const auto& s : items)
        out << QString::fromStdString(s);
    return out;
}

// --- Switch ---

SettingsSwitch::SettingsSwitch(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    SettingsKeyboard::reach(this, {{}, -1});
}

void SettingsSwitch::nextCheckState() {
    setChecked(!isChecked());
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = SettingsAppearance::shared().dark();
    // While the ring is on the edge the track steps inside it.
    const double inset = SettingsKeyboard::ringShows(this) ? 3 : 0.5;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QColor track = isChecked() ? SettingsPalette::accent()
                               : (dark ? QColor::fromRgbF(1, 1, 1, 0.16f) : QColor::fromRgbF(0, 0, 0, 0.12f));
    if (!isEnabled()) track.setAlphaF(track.alphaF() * 0.45f);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // Leaves 1.5 px between knob and track above, below and on the side where the knob rests.
    const double d = r.height() - 3;
    const double x = isChecked() ? r.right() - 1.5 - d : r.left() + 1.5;
    const QRectF knob(x, r.top() + 1.5, d, d);
    SettingsPaint::shadow(p, SettingsPaint::rounded(knob, d / 2), QColor(0, 0, 0, 60), 1.5, {0, 0.5});
    p.setBrush(isEnabled() ? QColor(Qt::white)
                           : QColor(dark ? 150 : 245, dark ? 150 : 245, dark ? 150 : 245));
    p.drawEllipse(knob);
}

// --- Key caps ---

SettingsKeyCaps::SettingsKeyCaps(const QString& shortcut, QWidget* parent) : QWidget(parent) {
    for (const auto& c : QuorvelKit::SettingsKeyCapsRules::caps(shortcut.toStdString()))
        caps_ << QString::fromStdString(c);
    // The caps read as one item, always the spoken form of the chord.
    setAccessibleName(QStringLiteral("Control Alt Super Space"));
    setFixedSize(sizeHint());
}

// Short caps are 22 px squares; longer ones get 7 px on each side of the text. The font must stay
// the one paintEvent draws with, or the words no longer fit their caps.
double SettingsKeyCaps::capWidth(const QString& cap) {
    if (QuorvelKit::SettingsKeyCapsRules::visibleLength(cap.toStdString()) <= 1) return 22;
    const QFont f = Fonts::system(11, Fonts::Weight::semibold, Fonts::Design::rounded);
    return std::max(22.0, QFontMetricsF(f).horizontalAdvance(cap) + 14);
}

QSize SettingsKeyCaps::sizeHint() const {
    double w = 0;
    for (const auto& c : caps_)
        w += capWidth(c);
    // One gap fewer than there are caps, so three single-character caps need 66 + 6 = 72 px. The
    // check keeps an empty list at 0 instead of -3.
    if (!caps_.isEmpty()) w += 3 * (caps_.size() - 1);
    return {int(std::ceil(w)), 24};
}

void SettingsKeyCaps::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = SettingsAppearance::shared().dark();
    const QFont f = Fonts::system(11, Fonts::Weight::semibold, Fonts::Design::rounded);
    p.setFont(f);
    double x = 0;
    for (const auto& c : caps_) {
        const double w = capWidth(c);
        // The half-pixel inset puts the 1 px stroke on pixel centres, which keeps straight edges
        // sharp.
        const QRectF r(x + 0.5, 0.5, w - 1, 22 - 1);
        const QPainterPath shape = SettingsPaint::rounded(r, 5);
        // A hard lower edge: the shadow is not blurred.
        p.setPen(Qt::NoPen);
        p.setBrush(SettingsPalette::resolve(SettingsColor::shadow, dark));
        p.drawPath(shape.translated(0, 1));
        p.setBrush(SettingsPalette::resolve(SettingsColor::card, dark));
        p.drawPath(shape);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(SettingsPalette::resolve(SettingsColor::stroke, dark), 1));
        p.drawPath(shape);
        p.setPen(SettingsPalette::text(SettingsText::primary, dark));
        p.drawText(r, Qt::AlignCenter, c);
        // The same 3 px gap as in sizeHint.
        x += w + 3;
    }
}

// --- Status badge ---

SettingsStatusBadge::SettingsStatusBadge(const QString& text, bool on, QWidget* parent)
    : QWidget(parent), text_(text), on_(on), fromText_(text), fromOn_(on) {
    setAccessibleName(text);
    setFixedSize(sizeHint());
    mix_.setOnChange([this] { follow(); });
}

// Jumps to the new state: with both ends equal and the mix at 1, the width and colours have
// nothing left to blend, even if a change was running.
void SettingsStatusBadge::set(const QString& text, bool on) {
    text_ = fromText_ = text;
    on_ = fromOn_ = on;
    mix_.setValue(1);
    setAccessibleName(text);
    setFixedSize(sizeHint());
    update();
}

// Animates from the present target to the new state. Both ends must be in place before mix_ moves,
// because its callback measures them in follow(). The accessible name switches at once, without
// waiting for the spring.
void SettingsStatusBadge::change(const QString& text, bool on, QuorvelKit::Spring spring) {
    if (text == text_ && on == on_) return;
    // A change mid-way starts from the state it was heading for.
    fromText_ = text_;
    fromOn_ = on_;
    text_ = text;
    on_ = on;
    setAccessibleName(text);
    mix_.setValue(0);
    mix_.setTarget(1, spring);
    follow();
}

// Resizes the badge on each spring step, so the layout around it moves along. Between widths 80
// and 60, k 0.5 gives 70; k is not clamped, so an overshoot to 1.05 gives 59 before it settles.
void SettingsStatusBadge::follow() {
    const double k = mix_.value();
    const double w = widthFor(fromText_) + (widthFor(text_) - widthFor(fromText_)) * k;
    setFixedSize(int(std::ceil(std::max(0.0, w))), 24);
    update();
}

double SettingsStatusBadge::widthFor(const QString& text) {
    const QFont f = Fonts::system(12, Fonts::Weight::medium);
    // Left padding, dot, gap, text, right padding. The first three add up to the 21 at which
    // paintEvent starts the words.
    return 9 + 7 + 5 + QFontMetricsF(f).horizontalAdvance(text) + 9;
}

QSize SettingsStatusBadge::sizeHint() const {
    return {int(std::ceil(widthFor(text_))), 24};
}

void SettingsStatusBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    // Unlike the width, colours and opacities cannot overshoot.
    const double k = std::clamp(mix_.value(), 0.0, 1.0);
    const auto fillOf = [](bool on) {
        QColor fill = on ? SettingsPalette::green() : SettingsPalette::color(SettingsColor::hover);
        if (on) fill.setAlphaF(0.14f);
        return fill;
    };
    const auto dotOf = [](bool on) {
        QColor dot = on ? SettingsPalette::green() : SettingsPalette::text(SettingsText::secondary);
        if (!on) dot.setAlphaF(dot.alphaF() * 0.6f);
        return dot;
    };
    const auto inkOf = [](bool on) {
        return SettingsPalette::text(on ? SettingsText::primary : SettingsText::secondary);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::mix(fillOf(fromOn_), fillOf(on_), k));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setBrush(Theme::mix(dotOf(fromOn_), dotOf(on_), k));
    p.drawEllipse(QRectF(9, r.center().y() - 3.5, 7, 7));
    p.setFont(Fonts::system(12, Fonts::Weight::medium));
    // While the badge is narrower than its words, this cuts them at its edge.
    p.setClipRect(r.adjusted(21, 0, 0, 0));
    const QRectF words(21, 0, std::max(r.width(), widthFor(text_)) - 21, r.height());
    // Old and new words cross-fade in the same place. When only the on state changes, the words
    // stay at full opacity and just take the new ink.
    if (k < 1 && fromText_ != text_) {
        p.setOpacity(1 - k);
        p.setPen(inkOf(fromOn_));
        p.drawText(words, Qt::AlignVCenter | Qt::AlignLeft, fromText_);
        p.setOpacity(k);
    }
    p.setPen(inkOf(on_));
    p.drawText(words, Qt::AlignVCenter | Qt::AlignLeft, text_);
}

// --- Divider ---

SettingsDivider::SettingsDivider(double leading, QWidget* parent) : QWidget(parent), leading_(leading) {
    setFixedHeight(1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// One device pixel in logical units: 0.5 at a scale of 2. Scales below 1 count as 1, so the line
// never gets thicker than the widget's own height of 1.
double SettingsDivider::thickness(double scale) {
    return 1.0 / std::max(scale, 1.0);
}

void SettingsDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double h = thickness(devicePixelRatioF());
    // The 9 px kept free on the right match a row's right margin; a divider narrower than its
    // insets draws nothing.
    p.fillRect(QRectF(leading_, 0, std::max(0.0, width() - leading_ - 9), h),
               SettingsPalette::color(SettingsColor::separator));
}

// --- Row ---

SettingsRow::SettingsRow(const QString& title, const QString& subtitle, SettingsRowIcon* icon,
                         QWidget* trailing, QWidget* parent)
    : QWidget(parent), title_(title), icon_(icon) {
    setObjectName(QStringLiteral("SettingsRow"));
    setAccessibleName(title);
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(42);
    auto* h = new QHBoxLayout(this);
    // An icon's box has 4 px of empty margin around the drawing, so 4 is taken off here and off
    // the spacing: the drawn icon sits 9 px from the edge and 11 px from the text.
    h->setContentsMargins(9 - 4, 7, 9, 7);
    h->setSpacing(11 - 4);
    if (icon_) h->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    titleLabel_ = new SettingsLabel(title, 13, 400, SettingsText::primary, this);
    texts->addWidget(titleLabel_);
    subtitleLabel_ = new SettingsLabel(subtitle, 11, 400, SettingsText::secondary, this);
    subtitleLabel_->setWordWrap(true);
    // An empty subtitle is hidden rather than left blank, so it takes no height and the title is
    // centred on its own.
    subtitleLabel_->setVisible(!subtitle.isEmpty());
    texts->addWidget(subtitleLabel_);
    h->addLayout(texts, 1);
    h->addSpacing(12);
    if (trailing) h->addWidget(trailing, 0, Qt::AlignVCenter | Qt::AlignRight);
}

void SettingsRow::setSubtitle(const QString& subtitle) {
    subtitleLabel_->setText(subtitle);
    subtitleLabel_->setVisible(!subtitle.isEmpty());
}

void SettingsRow::setTitle(const QString& title) {
    title_ = title;
    titleLabel_->setText(title);
    setAccessibleName(title);
}

void SettingsRow::setSearch(const SettingsSearch& search) {
    const bool hit = search.hits(title_);
    // Skips the font change, which would lay the row out again, while the result stays the same.
    if (hit == highlighted_) return;
    highlighted_ = hit;
    QFont f = titleLabel_->font();
    f.setWeight(hit ? QFont::DemiBold : QFont::Normal);
    titleLabel_->setFont(f);
    update();
}

// Lift depends on three conditions, so hover and enabled changes both come through here; a row
// disabled under the pointer lowers its icon at once.
void SettingsRow::updateIcon() {
    if (!icon_) return;
    icon_->setLifted(hover_ && isEnabled() && !AnimationDriver::shared().reduceMotion());
}

void SettingsRow::enterEvent(QEnterEvent*) {
    hover_ = true;
    updateIcon();
    update();
}

void SettingsRow::leaveEvent(QEvent*) {
    hover_ = false;
    updateIcon();
    update();
}

void SettingsRow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange && icon_) {
        updateIcon();
        // Qt sends EnabledChange after the state has switched, so isEnabled() is already the new
        // value.
        icon_->setDimmed(isEnabled() ? 1 : 0.2, isEnabled() ? 1 : 0.55);
    }
    QWidget::changeEvent(e);
}

void SettingsRow::paintEvent(QPaintEvent*) {
    QColor fill;
    // A search hit takes precedence over hover. With neither, nothing is painted and the card
    // shows through.
    if (highlighted_) {
        fill = SettingsPalette::accent();
        fill.setAlphaF(0.14f);
    } else if (hover_) {
        fill = SettingsPalette::color(SettingsColor::hover);
    } else {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(SettingsPaint::rounded(QRectF(rect()), 8));
}

// --- Section ---

namespace {
class SettingsCardFrame : public QWidget {
public:
    explicit SettingsCardFrame(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The insets leave room for the shadow, most of it below, as the shadow is shifted 1 px
        // down.
        SettingsPaint::card(p, QRectF(rect()).adjusted(1, 0.5, -1, -2), 12,
                            SettingsAppearance::shared().dark());
    }
};
} // namespace

SettingsSection::SettingsSection(const QString& title, QStringList terms, const QString& footer, bool plain,
                                 QWidget* parent)
    : QWidget(parent), title_(title), terms_(std::move(terms)), plain_(plain) {
    setObjectName(QStringLiteral("SettingsSection"));
    setAccessibleName(title);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    headerWidget_ = new QWidget(this);
    header_ = new QHBoxLayout(headerWidget_);
    header_->setContentsMargins(4, 0, 4, 0);
    if (!title.isEmpty()) {
        auto* t = new SettingsLabel(title, 13, 600, SettingsText::primary, headerWidget_);
        header_->addWidget(t);
    }
    // Pushes whatever setTrailing adds later to the right edge.
    header_->addStretch(1);
    headerWidget_->setVisible(!title.isEmpty());
    v->addWidget(headerWidget_);
    card_ = plain ? new QWidget(this) : new SettingsCardFrame(this);
    content_ = new QVBoxLayout(card_);
    // The added 1 and 2 make up for the card's insets at the sides and the bottom, so the rows
    // keep 5 px from its drawn edge. A plain section has no card and needs no margins.
    content_->setContentsMargins(plain ? 0 : 5 + 1, plain ? 0 : 5, plain ? 0 : 5 + 1, plain ? 0 : 5 + 2);
    content_->setSpacing(0);
    v->addWidget(card_);
    footer_ = new SettingsLabel(footer, 11, 400, SettingsText::secondary, this);
    footer_->setWordWrap(true);
    footer_->setContentsMargins(4, 0, 4, 0);
    footer_->setVisible(!footer.isEmpty());
    v->addWidget(footer_);
}

void SettingsSection::add(QWidget* content) {
    content_->addWidget(content);
}

void SettingsSection::addRow(SettingsRow* row) {
    content_->addWidget(row);
}

void SettingsSection::addDivider(double leading) {
    content_->addWidget(new SettingsDivider(leading, card_));
}

void SettingsSection::setTrailing(QWidget* trailing) {
    header_->addWidget(trailing);
    // A section without a title starts with its header hidden, which would hide the trailing
    // widget too.
    headerWidget_->setVisible(true);
}

void SettingsSection::setFooter(const QString& footer) {
    footer_->setText(footer);
    footer_->setVisible(!footer.isEmpty());
}

QLabel* SettingsSection::footerLabel() const {
    return footer_;
}

// Without a search, or when the page itself matches, everything shows. Otherwise one hit in the
// title or in a single term is enough, so a query that misses the title can still find the section
// through its terms; an untitled section relies on them alone.
bool SettingsSection::shows(const QString& title, const QStringList& terms, const SettingsSearch& search) {
    if (!search.active() || search.paneMatches) return true;
    if (!title.isEmpty() && search.hits(title)) return true;
    return std::any_of(terms.begin(), terms.end(), [&](const QString& t) { return search.hits(t); });
}

void SettingsSection::setSearch(const SettingsSearch& search) {
    // Kept so that setPresent can decide again later: a section shows only when it is present and
    // the search lets it through, whichever of the two changed last.
    search_ = search;
    setVisible(present_ && shows(title_, terms_, search));
}

void SettingsSection::setPresent(bool present) {
    present_ = present;
    setSearch(search_);
}

void SettingsSection::paintEvent(QPaintEvent*) {}

// Reaches nested sections and rows at any depth below root, but not root itself. Rows in hidden
// sections are updated as well, so their highlight is already right when the section comes back.
void applySettingsSearch(QWidget* root, const SettingsSearch& search) {
    for (auto* s : root->findChildren<SettingsSection*>())
        s->setSearch(search);
    for (auto* r : root->findChildren<SettingsRow*>())
        r->setSearch(search);
}

// Returned without a parent, so the caller's layout or parent has to take ownership.
QPushButton* settingsButton(const QString& text) {
    auto* b = new QPushButton(text);
    b->setFont(Fonts::system(12.5));
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(text);
    SettingsKeyboard::reach(b, {{}, 4});
    return b;
}

} // namespace Quorvel
