/*
 * Lays out and paints a centred message with art on the left and a column of text and buttons on
 * the right, and also a ringed glyph and a small stepper. One function computes the hero's
 * rectangles, and painting, button placement, the size hint and partial repaints all read it, so
 * they agree. On the first show the text rows rise on delayed springs, each repainting just the
 * band it crosses. The glyph keeps its still parts as an image while its ring and spinner move.
 */
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/SpacedText.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/KeptPicture.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>
#include <QTextLayout>
#include <cmath>

namespace Quorvel {

// MARK: HeroGlyph

HeroGlyph::HeroGlyph(Symbol symbol, std::optional<Symbol> badge, QColor accent, bool busy, QWidget* parent)
    : Component(parent), symbol_(symbol), badge_(badge), accent_(accent), busy_(busy), breathe_(0),
      spinner_(0) {
    setPressStyle(PressStyle::none());
    setMinimumSize(int(kSide), int(kSide));
    // Only the glyph itself: a picture of the view around it (its
    // entrance, a tool switch) is not drawn whole again for the ring.
    breathe_.setOnChange([this] { GrabbedTransition::updatePart(this, rect()); });
    spinner_.setOnChange([this] { GrabbedTransition::updatePart(this, rect()); });
    // Each finished turn starts the next one; the chain ends when spin() finds the glyph idle or
    // hidden.
    spinner_.setOnSettled([this] { spin(); });
    setAccessibleName(QString()); // decorative
}

// Turning busy off lets a running turn end by itself; paint() leaves the arc out from the next
// repaint.
void HeroGlyph::setBusy(bool busy) {
    busy_ = busy;
    spin();
    update();
}

void HeroGlyph::spin() {
    // One turn a second, only while busy and on screen.
    if (!busy_ || !isVisible()) return;
    // 0 and 1 are the same angle, so going back to the start between turns does not show.
    spinner_.setValue(0);
    spinner_.animateTo(1, 1.0, QuorvelKit::TimingCurve::linear());
}

void HeroGlyph::showEvent(QShowEvent*) {
    // The ring breathes on the first show only; later shows find it at its final size.
    if (!breathed_) {
        breathed_ = true;
        breathe_.animateTo(1, 0.9);
    }
    spin();
}

void HeroGlyph::hideEvent(QHideEvent*) {
    // The next show starts a fresh turn through spin().
    spinner_.setValue(0);
}

double HeroGlyph::outerScale() const {
    // Grows from 0.93 to 1.03; halfway through it is 0.93 + 0.1 * 0.5 = 0.98.
    return 0.93 + (1.03 - 0.93) * breathe_.value();
}
double HeroGlyph::outerOpacity() const {
    // Ends at 0.5, so the ring stays faintly visible once it has breathed out.
    return 1 - 0.5 * breathe_.value();
}

void HeroGlyph::paint(QPainter& p) {
    const QPointF c = QRectF(rect()).center();
    auto circle = [&](double d) { return QRectF(c.x() - d / 2, c.y() - d / 2, d, d); };
    // Outer ring, breathing out once.
    p.save();
    p.translate(c);
    p.scale(outerScale(), outerScale());
    p.translate(-c);
    // Multiplied into the painter's opacity, so a fade already applied to the glyph still counts.
    p.setOpacity(p.opacity() * outerOpacity());
    p.setPen(QPen(Theme::withOpacity(accent_, 0.1), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(Shapes::inset(circle(148), 0.5));
    p.restore();

    // The rest stands still while the ring breathes (0.9 s, through the
    // view's entrance): drawn once and copied while the painter lands on
    // whole pixels at full opacity, the way it would be drawn directly.
    const std::optional<double> ratio = KeptPicture::wholePixelRatio(p);
    if (ratio && p.opacity() == 1 && keepsStill_) {
        // Holds the size, pixel ratio, accent, theme and badge state the image was drawn with.
        // Anything else that comes to change what paintStill() draws must join the key, or an old
        // image stays on screen.
        const auto key =
            std::make_tuple(size(), *ratio, accent_.rgba(), int(Theme::current()), showsBadge(), busy_);
        if (still_.isNull() || stillKey_ != key) {
            still_ = KeptPicture::draw(size(), *ratio, [&](QPainter& q) {
                // The image has its own painter; it takes over the hints so that the copy's edges
                // look like a direct drawing.
                q.setRenderHints(p.renderHints());
                paintStill(q);
            });
            stillKey_ = key;
        }
        p.drawImage(QPointF(0, 0), still_);
    } else {
        paintStill(p);
    }

    if (busy_) {
        // The badge's square, as in paintStill(): its middle lies 30 right of and below the
        // centre. With the centre at 75 it runs from 91 to 119.
        const QRectF b(c.x() + 30 - 14, c.y() + 30 - 14, 28, 28);
        const QRectF s = Shapes::inset(b, 8);
        p.setPen(QPen(Palette::text(), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus turns the arc
        // clockwise. A value of 0.25 gives -1440, which moves the start from twelve o'clock to
        // three.
        const int start = int(std::lround(-spinner_.value() * 360 * 16));
        // Three quarters of a circle; the open quarter makes the turning visible.
        p.drawArc(s, 90 * 16 + start, -270 * 16);
    }
}

// Draws what does not move, either into the kept image or straight onto the widget, so it must not
// depend on the breathing or spinning values.
void HeroGlyph::paintStill(QPainter& p) {
    // Counts real drawings; copying the kept image does not add to it.
    ++stillDraws_;
    const QPointF c = QRectF(rect()).center();
    auto circle = [&](double d) { return QRectF(c.x() - d / 2, c.y() - d / 2, d, d); };
    // Inner ring.
    p.setPen(QPen(Theme::withOpacity(accent_, 0.16), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(Shapes::inset(circle(116), 0.5));
    // Disc with its radial fill and a gradient edge.
    QRadialGradient fill(c, 46);
    // The colour is even for the first 2 points and then fades towards radius 46. The disc ends at
    // 43, so its rim still has an opacity of about 0.07.
    fill.setColorAt(2.0 / 46, Theme::withOpacity(accent_, 0.3));
    fill.setColorAt(1, Theme::withOpacity(accent_, 0.05));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle(86));
    // Runs corner to corner, which makes the edge bright at the top left and almost gone at the
    // bottom right.
    QLinearGradient edge(circle(86).topLeft(), circle(86).bottomRight());
    edge.setColorAt(0, Theme::withOpacity(accent_, 0.7));
    edge.setColorAt(1, Theme::withOpacity(accent_, 0.08));
    p.setPen(QPen(QBrush(edge), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(Shapes::inset(circle(86), 0.5));
    // The symbol.
    const QRectF glyph = circle(60);
    // The glow goes down first, so the symbol lies sharp on top of it.
    glow_.paint(p, glyph, accent_, 10, {},
                [&](QPainter& gp) { Icons::draw(gp, symbol_, glyph, 32, Qt::black); });
    Icons::draw(p, symbol_, glyph, 32, accent_);
    // The badge's disc, and its symbol unless the spinner turns there.
    if (!showsBadge()) return;
    const QRectF b(c.x() + 30 - 14, c.y() + 30 - 14, 28, 28);
    p.setPen(Qt::NoPen);
    // Solid black hides the disc and ring underneath; the thin white layer then lifts it to a dark
    // grey.
    p.setBrush(Qt::black);
    p.drawEllipse(b);
    p.setBrush(Theme::white(0.12));
    p.drawEllipse(b);
    if (!busy_) Icons::draw(p, *badge_, b, 11, Palette::text());
}

// MARK: StateHero

namespace {
QFont eyebrowFont() {
    return Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.8);
}
QFont heroTitleFont() {
    return Fonts::system(19, Fonts::Weight::bold, Fonts::Design::rounded);
}
QFont heroMessageFont() {
    return Fonts::system(12.5);
}
QFont footnoteFont() {
    return Fonts::system(10.5, Fonts::Weight::medium);
}
// Art, gap and the widest column together take 150 + 28 + 340 = 518 points.
constexpr double kArt = 150;
constexpr double kGap = 28;
constexpr double kColumnMax = 340;
constexpr double kRowSpacing = 7;
constexpr double kMessageLineSpacing = 2;

// Breaks only between words. Laid out once for a text and width: the
// layout is asked for on every paint, and the rows rise into place over many.
double wrappedHeight(const QFont& font, const QString& text, double width, double lineSpacing) {
    return LaidOutText::spacedHeight(font, text, width, lineSpacing, QTextOption::WordWrap);
}

void drawWrapped(QPainter& p, const QFont& font, const QString& text, const QRectF& r, double lineSpacing) {
    // Uses the same wrap mode as wrappedHeight(); with another one the lines could outgrow the row
    // measured for them.
    LaidOutText::drawSpaced(p, r.topLeft(), font, text, r.width(), lineSpacing, QTextOption::WordWrap);
}
} // namespace

StateHero::StateHero(StateHeroContent content, QWidget* art, QWidget* parent)
    : Component(parent), c_(std::move(content)), art_(art) {
    setPressStyle(PressStyle::none());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A row's rise repaints the band it moves through, not the whole hero.
    for (int i = 0; i < int(stages_.size()); ++i)
        stages_[size_t(i)].setOnChange([this, i] { stageMoved(i); });
    if (art_) {
        // As the hero's child, the art is deleted along with it.
        art_->setParent(this);
        // The entrance order is shared with the painted rows: art 0, eyebrow and title 1, message
        // 2, buttons 3, footnote 4.
        if (auto* comp = dynamic_cast<Component*>(art_)) comp->setAppearIndex(0);
    }
    if (c_.actionTitle && c_.action) {
        // A button needs both a title and a callable action, so an empty function leaves the
        // pointer unset.
        actionButton_ = new AccentButton(*c_.actionTitle, c_.actionSymbol, c_.accent, c_.action, this);
        actionButton_->setAppearIndex(3);
    }
    if (c_.secondaryTitle && c_.secondary) {
        secondaryButton_ = new ChipButton(*c_.secondaryTitle, c_.secondarySymbol, false, QColor(Qt::white),
                                          c_.secondary, this);
        secondaryButton_->setAppearIndex(3);
    }
    setAccessibleName(c_.title);
    setAccessibleDescription(c_.message.value_or(QString()));
}

std::optional<QString> StateHero::eyebrowText() const {
    if (!c_.eyebrow) return std::nullopt;
    return c_.eyebrow->toUpper();
}

bool StateHero::hasButtonRow() const {
    return c_.actionTitle.has_value() || c_.secondaryTitle.has_value();
}

// Stacks the rows from the origin first, because the column's height is known only afterwards,
// then centres art and column and shifts the rows into place. At a width of 600 the column is 340,
// the content starts at 41 and the column at 219.
StateHero::Layout StateHero::layoutFor(double w, double h) const {
    Layout l;
    // At a width of 300 this gives 122. Below 258 the column stays 80 wide and the content runs
    // past the right edge.
    const double column = std::clamp(w - kArt - kGap, 80.0, kColumnMax);
    double y = 0;
    // Each call also moves y down, so the order of the calls is the order on screen.
    auto row = [&](double height) {
        QRectF r(0, y, column, height);
        y += height + kRowSpacing;
        return r;
    };
    if (c_.eyebrow) l.eyebrow = row(QFontMetricsF(eyebrowFont()).height());
    l.title = row(wrappedHeight(heroTitleFont(), c_.title, column, 0));
    if (c_.message)
        l.message = row(wrappedHeight(heroMessageFont(), *c_.message, column, kMessageLineSpacing));
    if (hasButtonRow()) {
        double bh = 0;
        if (actionButton_) bh = std::max(bh, double(actionButton_->sizeHint().height()));
        if (secondaryButton_) bh = std::max(bh, double(secondaryButton_->sizeHint().height()));
        // On top of the row spacing of 7, this puts 12 points above the buttons.
        y += 5;
        l.buttons = row(bh);
    }
    if (c_.footnote) {
        y += 3;
        l.footnote = row(QFontMetricsF(footnoteFont()).height());
    }
    // Takes off the spacing that row() added after the last row, which would otherwise push the
    // column off centre.
    const double columnHeight = std::max(0.0, y - kRowSpacing);
    const double total = kArt + kGap + column;
    const double x0 = std::max(0.0, (w - total) / 2);
    // The taller side sets the height and the other is centred on it. A column of 190 in a height
    // of 250 starts at 30 and the art at 50.
    const double contentHeight = std::max(kArt, columnHeight);
    const double y0 = std::max(0.0, (h - contentHeight) / 2);
    l.art = QRectF(x0, y0 + (contentHeight - kArt) / 2, kArt, kArt);
    l.column = QRectF(x0 + kArt + kGap, y0 + (contentHeight - columnHeight) / 2, column, columnHeight);
    const QPointF shift = l.column.topLeft();
    auto move = [&](std::optional<QRectF>& r) {
        if (r) r = r->translated(shift);
    };
    move(l.eyebrow);
    l.title.translate(shift);
    move(l.message);
    move(l.buttons);
    move(l.footnote);
    return l;
}

StateHero::Layout StateHero::layout() const {
    return layoutFor(width(), height());
}

QSize StateHero::sizeHint() const {
    // A height of 0 does no harm, since only the column's own height is read here and it does not
    // depend on h.
    const Layout l = layoutFor(kArt + kGap + kColumnMax + 40, 0);
    return QSize(int(kArt + kGap + kColumnMax + 40), int(std::ceil(std::max(kArt, l.column.height()))) + 24);
}

void StateHero::resizeEvent(QResizeEvent*) {
    const Layout l = layout();
    if (art_) art_->setGeometry(l.art.toRect());
    if (l.buttons) {
        double x = l.buttons->left();
        for (QWidget* b : {static_cast<QWidget*>(actionButton_), static_cast<QWidget*>(secondaryButton_)}) {
            // An absent button takes no room, so a lone second button starts at the column's left
            // edge.
            if (!b) continue;
            const QSize s = b->sizeHint();
            b->setGeometry(
                QRect(int(x), int(l.buttons->center().y() - s.height() / 2.0), s.width(), s.height()));
            x += s.width() + 8;
        }
    }
}

void StateHero::showEvent(QShowEvent*) {
    // The entrance plays once; a hero hidden and shown again keeps its rows in place.
    if (entered_) return;
    entered_ = true;
    for (int i : kRisingStages)
        stages_[size_t(i)].setTarget(1, Motion::kAppear, QuorvelKit::Stagger::appearDelay(i));
}

// Must match the stage numbers used in paint(). Stages 0 and 3 give no rows because the art and
// the buttons are child widgets that paint themselves.
std::vector<QRectF> StateHero::stageRows(const Layout& l, int i) {
    std::vector<QRectF> rows;
    const auto add = [&rows](const std::optional<QRectF>& r) {
        if (r) rows.push_back(*r);
    };
    if (i == 1) {
        add(l.eyebrow);
        rows.push_back(l.title);
    } else if (i == 2) {
        add(l.message);
    } else if (i == 4) {
        add(l.footnote);
    }
    return rows;
}

// Covers the rows at both offsets and on the way between them. A row at 40 with a height of 20,
// moving from offset 8 to 5, gives a band from 45 to 68 before the margin.
QRect StateHero::stageBand(int i, double fromOffset, double toOffset) const {
    QRectF band;
    const Layout l = layout();
    const double lo = std::min(fromOffset, toOffset), hi = std::max(fromOffset, toOffset);
    // From the column's left edge to the view's right one: the rows are
    // drawn from the left, and a word wider than the column runs on right.
    const double left = l.column.left() - kBandMargin;
    for (const QRectF& row : stageRows(l, i))
        band |= QRectF(left, row.top() + lo, width() - left, row.height() + hi - lo);
    if (band.isEmpty()) return {};
    // Antialiased glyph edges and accents that rise above the line.
    return band.adjusted(0, -kBandMargin, 0, kBandMargin).toAlignedRect() & rect();
}

void StateHero::stageMoved(int i) {
    const double now = stageOffset(i);
    // Compares with the offset last painted, not the spring's previous value: several steps may
    // pass between two paints, and the old pixels must be covered too. Before the first paint
    // there are none, so the current offset stands in.
    const double then = paintedOffset_[size_t(i)].value_or(now);
    if (const QRect band = stageBand(i, then, now); !band.isEmpty())
        GrabbedTransition::updatePart(this, band);
}

double StateHero::stageOpacity(int i) const {
    // Clamped against a spring that overshoots; the offset below is not, so a row may swing
    // slightly past its place.
    return std::clamp(stages_[size_t(i)].value(), 0.0, 1.0);
}
double StateHero::stageOffset(int i) const {
    // Starts 8 points low, is 2 low at 0.75 and reaches its place at 1.
    return 8 * (1 - stages_[size_t(i)].value());
}

void StateHero::paint(QPainter& p) {
    const Layout l = layout();
    // Noted on every paint, so that stageMoved() knows which pixels are on screen.
    for (int i : kRisingStages)
        paintedOffset_[size_t(i)] = stageOffset(i);
    // Saving and restoring around each row keeps its opacity and shift from adding to the next
    // one's.
    auto stage = [&](int i, auto&& draw) {
        p.save();
        p.setOpacity(p.opacity() * stageOpacity(i));
        p.translate(0, stageOffset(i));
        draw();
        p.restore();
    };
    if (l.eyebrow) {
        stage(1, [&] {
            p.setFont(eyebrowFont());
            p.setPen(c_.accent);
            LaidOutText::draw(p, *l.eyebrow, Qt::AlignLeft | Qt::AlignVCenter, *eyebrowText());
        });
    }
    stage(1, [&] {
        p.setPen(Palette::text());
        drawWrapped(p, heroTitleFont(), c_.title, l.title, 0);
    });
    if (l.message) {
        stage(2, [&] {
            p.setPen(Palette::secondary());
            drawWrapped(p, heroMessageFont(), *c_.message, *l.message, kMessageLineSpacing);
        });
    }
    if (l.footnote) {
        stage(4, [&] {
            // The symbol's box is 12.6 wide, so the text starts 17.6 from the row's left edge.
            const double s = 10.5 * 1.2;
            Icons::draw(p, c_.footnoteSymbol,
                        QRectF(l.footnote->left(), l.footnote->top(), s, l.footnote->height()), 10.5,
                        Palette::tertiary());
            p.setFont(footnoteFont());
            p.setPen(Palette::tertiary());
            LaidOutText::draw(p, l.footnote->adjusted(s + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              *c_.footnote);
        });
    }
}

// MARK: StepChip

namespace {
// A round 22-point button for one end of the stepper, with a springy press and a dimmer symbol
// while disabled.
class StepButton : public Component {
public:
    StepButton(Symbol symbol, bool enabled, QString accessibleLabel, std::function<void()> action,
               QWidget* parent)
        : Component(parent), symbol_(symbol) {
        setAction(std::move(action));
        setPressStyle(PressStyle::springy(0.85));
        setFixedSize(22, 22);
        setEnabled(enabled);
        setAccessibleName(accessibleLabel);
    }

protected:
    void paint(QPainter& p) override {
        const QRectF r(0, 0, 22, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(0.08));
        p.drawEllipse(r);
        QColor fg = isEnabled() ? Palette::text() : Palette::tertiary();
        // Turns a darkness into Qt's percentage factor: 0.5 gives 200, which halves the
        // brightness.
        if (const double d = pressDarkness(); d > 0) fg = fg.darker(int(100 / (1 - d)));
        Icons::draw(p, symbol_, r, 9, fg);
    }

private:
    Symbol symbol_;
};

// The stepper's middle part: an optional symbol and a figure, centred as one group.
class StepValue : public QWidget {
public:
    StepValue(std::optional<Symbol> symbol, QString value, QColor accent, QString label, QWidget* parent)
        : QWidget(parent), symbol_(symbol), value_(std::move(value)), accent_(accent) {
        setAccessibleName(label);
        setAccessibleDescription(value_);
    }
    void setValue(const QString& v) {
        value_ = v;
        setAccessibleDescription(v);
        // Another figure may be wider or narrower, which changes the size hint.
        updateGeometry();
        update();
    }
    // Holds at least 44, so short figures do not change the chip's width: content of 30.4 gives
    // 44, and 50.2 gives 53.
    QSize sizeHint() const override { return QSize(std::max(44, int(std::ceil(contentWidth())) + 2), 22); }
    static QFont font() { return Fonts::system(11.5, Fonts::Weight::semibold, Fonts::Design::rounded); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        double x = (width() - contentWidth()) / 2;
        if (symbol_) {
            Icons::draw(p, *symbol_, QRectF(x, 0, 9 * 1.2, height()), 9, accent_);
            // The same 14.8 points that contentWidth() counts for the symbol; if they differ, the
            // group is no longer centred.
            x += 9 * 1.2 + 4;
        }
        p.setFont(font());
        p.setPen(Palette::text());
        Fonts::drawTabular(p, QRectF(x, 0, width() - x, height()), Qt::AlignLeft, value_);
    }

private:
    // The symbol and the figure side by side.
    double contentWidth() const {
        const double figure = Fonts::tabularWidth(font(), value_);
        return symbol_ ? figure + 9 * 1.2 + 4 : figure;
    }
    std::optional<Symbol> symbol_;
    QString value_;
    QColor accent_;
};
} // namespace

StepChip::StepChip(std::optional<Symbol> symbol, QString value, QColor accent, bool canDecrease,
                   bool canIncrease, QString label, std::function<void()> decrease,
                   std::function<void()> increase, QWidget* parent)
    : QWidget(parent) {
    minus_ =
        new StepButton("minus", canDecrease, QStringLiteral("Decrease ") + label, std::move(decrease), this);
    plus_ =
        new StepButton("plus", canIncrease, QStringLiteral("Increase ") + label, std::move(increase), this);
    // The label is shared by all three parts: it names the value here and follows the verb in both
    // buttons' names.
    value_ = new StepValue(symbol, std::move(value), accent, label, this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StepChip::setValue(const QString& value) {
    // The cast holds because the constructor puts a StepValue here.
    static_cast<StepValue*>(value_)->setValue(value);
    updateGeometry();
    // Places the parts at once, since no resize event comes when the chip's own size stays the
    // same. The handler does not read its event, so null will do.
    resizeEvent(nullptr);
}

void StepChip::setLimits(bool canDecrease, bool canIncrease) {
    minus_->setEnabled(canDecrease);
    plus_->setEnabled(canIncrease);
}

QSize StepChip::sizeHint() const {
    // With the narrowest value this is 2 + 22 + 2 + 44 + 2 + 22 + 2 = 96, and the height is a
    // 22-point part with 2 above and below.
    return QSize(2 + 22 + 2 + value_->sizeHint().width() + 2 + 22 + 2, 26);
}

// Must use the same steps as sizeHint(): with a value 44 wide the parts start at 2, 26 and 72, and
// the last one ends 2 before the edge.
void StepChip::resizeEvent(QResizeEvent*) {
    const int vw = value_->sizeHint().width();
    minus_->move(2, 2);
    value_->setGeometry(2 + 22 + 2, 2, vw, 22);
    plus_->move(2 + 22 + 2 + vw + 2, 2);
}

void StepChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(Shapes::capsule(QRectF(rect())), Theme::white(0.07));
}

// Fills a hero's content for one of three access states. The eyebrow, accent, footnote and action
// are shared; the title, message and button label depend on the face.
StateHeroContent accessHeroContent(const AccessHeroTexts& texts, AccessFace face, QColor accent,
                                   std::function<void()> action) {
    StateHeroContent c;
    c.eyebrow = texts.eyebrow;
    c.accent = accent;
    c.action = std::move(action);
    c.footnote = texts.footnote;
    c.footnoteSymbol = "lock.fill";
    // A new face needs its own case that also sets actionTitle, because StateHero makes no button
    // without one.
    switch (face) {
    case AccessFace::denied:
        c.title = texts.deniedTitle;
        c.message = texts.deniedMessage;
        c.actionTitle = QStringLiteral("Turn on");
        c.actionSymbol = Symbol("checkmark");
        break;
    case AccessFace::unavailable:
        c.title = texts.unavailableTitle;
        c.message = texts.unavailableMessage;
        c.actionTitle = QStringLiteral("Try again");
        c.actionSymbol = Symbol("arrow.clockwise");
        break;
    case AccessFace::ask:
        c.title = texts.askTitle;
        c.message = texts.askMessage;
        c.actionTitle = QStringLiteral("Allow access");
        c.actionSymbol = Symbol("checkmark");
        break;
    }
    return c;
}

} // namespace Quorvel
