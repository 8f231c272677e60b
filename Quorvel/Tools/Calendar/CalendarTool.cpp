/*
 * Shows a month beside the events of one selected day, or a single hero when calendar access is
 * not granted. CalendarTool holds the selected day, the event dots, the rows and the child
 * widgets, while the month on show lives in the store; both cards read all this through a
 * reference to the tool when they paint. Clicks, keys and buttons lead to select(), shiftMonth()
 * or goToToday(), and the store's signals lead back to rebuild(), refreshDay() or the month card's
 * push. The card pointers are null while the hero is up, so code that uses them tests them first.
 */
#include "Quorvel/Tools/Calendar/CalendarTool.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Design/Widgets/Retire.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/HotSpot.h"
#include "Quorvel/Design/Widgets/QuietScroll.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Tools/Calendar/CalendarEventRow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>

namespace Quorvel {

using Access = PortedEventStore::Access;
using QuorvelKit::Date;
using QuorvelKit::MonthGrid;

namespace {

// The previous / next circles and the Today capsule of the month header.
class NavButton : public Component {
public:
    // With a symbol the button is a 22-point circle and the title is not drawn; without one the
    // title sets the capsule's width, 8 points clear on either side. A title 30.2 wide gives 46.2,
    // rounded up to 47.
    NavButton(std::optional<Symbol> symbol, QString title, double scale, QWidget* parent)
        : Component(parent), symbol_(symbol), title_(std::move(title)) {
        setPressStyle(PressStyle::springy(scale));
        if (symbol_) {
            setFixedSize(22, 22);
        } else {
            const QFontMetricsF fm(Fonts::system(10.5, Fonts::Weight::semibold));
            setFixedSize(int(std::ceil(fm.horizontalAdvance(title_) + 16)), 22);
        }
    }
    // Changes the colour of the capsule's text and nothing else; a dimmed button still takes
    // clicks.
    void setDim(bool dim) {
        dim_ = dim;
        update();
    }

protected:
    void paint(QPainter& p) override {
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(0.08));
        if (symbol_) {
            p.drawEllipse(r);
            Icons::draw(p, *symbol_, r, 10, Qt::white);
        } else {
            p.drawRoundedRect(r, 11, 11);
            p.setFont(Fonts::system(10.5, Fonts::Weight::semibold));
            p.setPen(dim_ ? Palette::tertiary() : Palette::text());
            p.drawText(r, Qt::AlignCenter, title_);
        }
    }

private:
    std::optional<Symbol> symbol_;
    QString title_;
    bool dim_ = false;
};

// Shared by the cards' painting and by layoutCards(), so painted text and placed widgets keep the
// same inset.
constexpr double kPad = 12;
// Month changes and day selections move with this spring.
constexpr QuorvelKit::Spring kMove{0.36, 0.82, 0};
constexpr double kHeader = 24;

} // namespace

// The month: header, weekday headings and the grid of day cells.
class CalendarMonthCard : public QWidget {
public:
    // Reads the tool's store, calendar and selection through the reference, so it is made from
    // rebuild(), which the tool's constructor calls last.
    explicit CalendarMonthCard(CalendarTool& tool)
        : QWidget(&tool), tool_(tool), shown_(tool.store_.month()) {
        setObjectName(QStringLiteral("CalendarMonthCard"));
        // Tab reaches the grid as one stop; the arrows then move the
        // selected day, Page Up and Page Down the month. The grid is named
        // by the month it shows.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(tool.monthTitle());
        push_.setOnChange([this] { update(); });
        slide_.setOnChange([this] { update(); });
        // What a screen reader says of each day; the clicks go to the card.
        for (auto& spot : spots_)
            spot = new FigureSpot(this);
    }

    // A day cell's name: its date in full, then ", has events" on a day
    // with dots; the selected day says so in its value.
    static QString cellName(const QuorvelKit::Calendar& cal, Date day, bool hasEvents) {
        QString name = qs(cal.format(day, "yMMMMEEEEd"));
        if (hasEvents) name += QStringLiteral(", has events");
        return name;
    }
    // `place`: the cells' places and number may have changed as well (a
    // new month, a new size); otherwise only their words are brought up to
    // date, which is cheap enough to do on every paint.
    void describeCells(bool place = true) {
        const auto cells = tool_.cells();
        for (int i = 0; i < int(spots_.size()); ++i) {
            FigureSpot* spot = spots_[size_t(i)];
            // The number of cells depends on the month. With 35 cells, spots 0 to 34 are described
            // and 35 to 41 are hidden, so no stale day from a longer month is left for a screen
            // reader.
            if (i >= int(cells.size())) {
                if (place) spot->hide();
                continue;
            }
            const Date day = cells[size_t(i)].date;
            if (place) spot->setGeometry(cellRect(i, int(cells.size())).toAlignedRect());
            spot->describe(cellName(tool_.calendar_, day, !tool_.dotsFor(day).empty()),
                           tool_.calendar_.isSameDay(day, tool_.selected_) ? QStringLiteral("selected")
                                                                           : QString());
            if (place) spot->show();
        }
    }
    FigureSpot* spotAt(int index) const {
        return index >= 0 && index < int(spots_.size()) ? spots_[size_t(index)] : nullptr;
    }

    // Year and month in one number, so the same month of two years differs: March 2025 gives
    // 202503 and March 2026 gives 202603.
    static int monthKey(const QuorvelKit::Calendar& cal, Date d) {
        const auto c = cal.components(d);
        return c.year * 100 + c.month;
    }

    // The store shows another month: the new grid pushes the old one out,
    // from the trailing edge going forwards and the leading edge going back.
    // The same month again keeps the grid where it is.
    void monthChanged() {
        const Date month = tool_.store_.month();
        const auto& cal = tool_.calendar_;
        if (monthKey(cal, month) != monthKey(cal, shown_)) {
            // shown_ still names the old month here, which is how its cells can be had after the
            // store has moved on. It must not be overwritten before this.
            leaving_ = MonthGrid::cells(shown_, cal);
            // The tool sets direction_ before it changes the store's month. It can be a number of
            // months, so just its sign is used.
            pushDirection_ = tool_.direction_ > 0 ? 1 : -1;
            // Puts the ring's glide at its end, so the ring sits on its own day and travels with
            // the new grid.
            slide_.setValue(1);
            push_.setValue(0);
            push_.setTarget(1, kMove);
        }
        shown_ = month;
        setAccessibleName(tool_.monthTitle());
        describeCells();
        update();
    }

    // The selection ring glides from the day it left to the new one.
    void selectionMoved(Date from) {
        // A screen reader hears the new selection at once, not at the next paint.
        describeCells(false);
        // The old day may be missing from the grid now on show, as after a jump to today from
        // another month. Then there is nowhere to glide from and the ring simply appears on the
        // new day; the same goes while a push is under way.
        const auto from_ = ringCentre(from);
        slideFrom_ = from_ ? *from_ : QPointF();
        if (!from_ || push_.isAnimating()) return update();
        slide_.setValue(0);
        slide_.setTarget(1, kMove);
        update();
    }

    bool isPushing() const { return push_.isAnimating(); }
    int glowRenders() const { return glow_.renders(); }
    bool isSliding() const { return slide_.isAnimating(); }
    double pushProgress() const { return push_.value(); }
    int pushDirection() const { return pushDirection_; }
    // Where the ring is drawn now; none when the selected day is not in the grid.
    std::optional<QPointF> drawnRing() const {
        const auto to = ringCentre(tool_.selected_);
        if (!to) return std::nullopt;
        if (!slide_.isAnimating()) return to;
        const double t = slide_.value();
        // A straight line between the two centres, with the spring's value as the fraction: from x
        // 40 to x 80, a value of 0.25 gives 50.
        return *slideFrom_ + (*to - *slideFrom_) * t;
    }

    QRectF gridRect() const {
        // Padding 12, header 24, gap 6, weekday headings 14, gap 6: the grid starts at 62. In a
        // card 290 by 300 it is 266 wide and 226 high.
        const double top = kPad + kHeader + 6 + 14 + 6;
        return QRectF(kPad, top, width() - 2 * kPad, height() - kPad - top);
    }
    // The centre of the 27-point circle of the cell holding `day`.
    std::optional<QPointF> ringCentre(Date day) const {
        // Compares calendar days and not instants, because the selected date can carry a time of
        // day. An empty result also serves as the test for a day outside the grid.
        const auto cells = tool_.cells();
        for (int i = 0; i < int(cells.size()); ++i)
            if (tool_.calendar_.isSameDay(cells[size_t(i)].date, day))
                return circleCentre(cellRect(i, int(cells.size())));
        return std::nullopt;
    }
    static QPointF circleCentre(const QRectF& r) {
        // Circle 27, gap 2 and dots 4 make a stack of 33 that is centred in the cell, so the
        // circle's own centre lies 3 points above the cell's.
        const double stack = 27 + 2 + 4;
        return QPointF(r.center().x(), r.center().y() - stack / 2 + 13.5);
    }

    QRectF cellRect(int index, int count) const {
        const QRectF g = gridRect();
        // Rounds up to whole weeks: 35 cells give 5 rows and 36 give 6. An empty grid counts as
        // one row, which keeps the division below from dividing by zero.
        const int rows = std::max(1, (count + 6) / 7);
        const double w = g.width() / 7, h = g.height() / rows;
        // Counts along the row, then down. In a 266 by 226 grid with 5 rows, index 9 is column 2
        // of row 1, at x 12 + 76 = 88 and y 62 + 45.2 = 107.2.
        return QRectF(g.left() + (index % 7) * w, g.top() + (index / 7) * h, w, h);
    }

    void layoutButtons() {
        double x = width() - kPad;
        // Placed from the right edge inwards, so the list runs backwards. In a card 290 wide, with
        // Today 47 wide, they land at 256, 205 and 179. All three must exist before the card's
        // first resize event, and rebuild() makes them before it shows the card.
        for (Component* b : {tool_.next_, tool_.today_, tool_.previous_}) {
            x -= b->width();
            b->move(int(x), int(kPad + (kHeader - 22) / 2));
            x -= 4;
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        layoutButtons();
        describeCells();
    }

    void keyPressEvent(QKeyEvent* event) override {
        int days = 0;
        switch (event->key()) {
        case Qt::Key_Left:
            days = layoutDirection() == Qt::RightToLeft ? 1 : -1;
            break;
        case Qt::Key_Right:
            days = layoutDirection() == Qt::RightToLeft ? -1 : 1;
            break;
        case Qt::Key_Up:
            days = -7;
            break;
        case Qt::Key_Down:
            days = 7;
            break;
        case Qt::Key_PageUp:
            // The page keys return from inside the switch, so the day step after it is left to the
            // arrows.
            tool_.shiftMonth(-1);
            return event->accept();
        case Qt::Key_PageDown:
            tool_.shiftMonth(1);
            return event->accept();
        default:
            // The base class ignores a key it does not use, which lets the parent have it.
            return QWidget::keyPressEvent(event);
        }
        event->accept();
        // Within the grid on show, as a click would choose; the month
        // itself changes with Page Up and Page Down.
        const Date next = tool_.calendar_.addingDays(tool_.selected_, days);
        // A step beyond the grid finds no centre and is dropped, so the selection stays where it
        // was.
        if (ringCentre(next)) tool_.select(next);
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        // The focus ring is part of the painted grid, so a change of focus needs a repaint.
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        update();
    }

    // Tests against the cells' resting places, so a click during a push picks the day that will
    // settle there. A release on the header or the headings matches no cell and does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        const auto cells = tool_.cells();
        for (int i = 0; i < int(cells.size()); ++i)
            if (cellRect(i, int(cells.size())).contains(event->position()))
                return tool_.select(cells[size_t(i)].date);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = tool_.accent_;
        CardBackground::paint(p, QRectF(rect()), accent, 0);
        const auto& cal = tool_.calendar_;
        const Date month = tool_.store_.month();
        // Header: the month's name and its year.
        const QFont nameFont = Fonts::system(15, Fonts::Weight::bold, Fonts::Design::rounded);
        const QFont yearFont = Fonts::system(15, Fonts::Weight::medium, Fonts::Design::rounded);
        const QString name = qs(cal.format(month, "LLLL"));
        const QString year = qs(cal.format(month, "y"));
        const QFontMetricsF nm(nameFont);
        p.setFont(nameFont);
        p.setPen(Qt::white);
        p.drawText(QRectF(kPad, kPad, width(), kHeader), Qt::AlignLeft | Qt::AlignVCenter, name);
        p.setFont(yearFont);
        p.setPen(Palette::tertiary());
        p.drawText(QRectF(kPad + nm.horizontalAdvance(name) + 4, kPad, width(), kHeader),
                   Qt::AlignLeft | Qt::AlignVCenter, year);
        // Weekday headings.
        const auto symbols = MonthGrid::weekdaySymbols(cal);
        const QRectF g = gridRect();
        p.setFont(Fonts::system(9.5, Fonts::Weight::bold));
        for (int i = 0; i < 7; ++i)
            p.drawText(QRectF(g.left() + i * g.width() / 7, kPad + kHeader + 6, g.width() / 7, 14),
                       Qt::AlignCenter, qs(symbols[size_t(i)]));
        // Day cells, clipped to the grid so a sliding month never leaves the card.
        p.save();
        p.setClipRect(g.adjusted(0, -4, 0, 4));
        if (push_.isAnimating()) {
            const double t = push_.value();
            // The two grids stay exactly one grid width apart. Going forwards at 0.25 in a grid
            // 266 wide, the old month is drawn at -66.5 and the new one at 199.5.
            paintCells(p, leaving_, -pushDirection_ * t * g.width(), false);
            paintCells(p, tool_.cells(), pushDirection_ * (1 - t) * g.width(), true);
        } else {
            paintCells(p, tool_.cells(), 0, true);
        }
        p.restore();
        describeCells(false);
    }

    // dx shifts the whole grid sideways. current is false for the month on its way out, which then
    // gets no selected day and no ring, so the ring is not drawn twice.
    void paintCells(QPainter& p, const std::vector<MonthGrid::Cell>& cells, double dx, bool current) {
        const auto& cal = tool_.calendar_;
        const QColor accent = tool_.accent_;
        // Read at each paint, so the disc moves to the new day with the first repaint after
        // midnight.
        const Date today = Clock::shared().now();
        for (int i = 0; i < int(cells.size()); ++i) {
            const auto& cell = cells[size_t(i)];
            const QRectF r = cellRect(i, int(cells.size())).translated(dx, 0);
            const bool isToday = cal.isSameDay(cell.date, today);
            const bool isSelected = current && cal.isSameDay(cell.date, tool_.selected_);
            const auto dots = tool_.dotsFor(cell.date);
            const QPointF c = circleCentre(r);
            if (isToday) {
                const QRectF disc(c.x() - 11, c.y() - 11, 22, 22);
                if (Theme::isNeon()) {
                    // The area given to the glow is 10 points larger on each side than the disc,
                    // 42 against 22, to leave room for the blur. The plain disc is then drawn over
                    // it.
                    glow_.paint(p, disc.adjusted(-10, -10, 10, 10), accent, 8, {}, [&](QPainter& g) {
                        g.setPen(Qt::NoPen);
                        g.setBrush(accent);
                        g.drawEllipse(disc);
                    });
                }
                p.setPen(Qt::NoPen);
                p.setBrush(accent);
                p.drawEllipse(disc);
            }
            const QFont dayFont =
                Fonts::system(11.5, isToday || isSelected ? Fonts::Weight::bold : Fonts::Weight::medium,
                              Fonts::Design::rounded);
            p.setFont(dayFont);
            p.setPen(isToday
                         ? QColor(Qt::black)
                         : (cell.inMonth ? QColor(Qt::white) : Theme::withOpacity(Palette::tertiary(), 0.7)));
            Fonts::drawTabular(p, QRectF(c.x() - 13.5, c.y() - 13.5, 27, 27), Qt::AlignHCenter,
                               QString::number(cal.components(cell.date).day));
            // Dots are 4 wide with 2 between them: three take 16, so the first starts 8 left of
            // the centre. The empty case stands apart because size() is unsigned and 0 - 1 would
            // wrap to a huge number.
            const double dotsWidth = dots.size() * 4 + (dots.empty() ? 0 : (dots.size() - 1) * 2);
            double x = c.x() - dotsWidth / 2;
            p.setPen(Qt::NoPen);
            for (const QColor& colour : dots) {
                p.setBrush(cell.inMonth ? colour : Theme::withOpacity(colour, 0.4));
                // Below the circle's radius of 13.5 and a gap of 2, the same stack that
                // circleCentre() allows for.
                p.drawEllipse(QRectF(x, c.y() + 13.5 + 2, 4, 4));
                x += 6;
            }
        }
        if (!current) return;
        // The selection ring: inside the 27-point circle, 1.5 wide, fainter
        // over today's disc. It travels with the pushed grid.
        if (const auto at = drawnRing()) {
            const bool onToday = cal.isSameDay(tool_.selected_, today);
            const QPointF c = *at + QPointF(dx, 0);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Theme::withOpacity(accent, onToday ? 0.55 : 0.9), 1.5));
            // A pen straddles its path, so a circle of 25.5 with a 1.5 pen has an outer width of
            // exactly 27.
            p.drawEllipse(QRectF(c.x() - 12.75, c.y() - 12.75, 25.5, 25.5));
            // The keyboard is on the grid: the panel's ring around the day.
            if (FocusVisible::ringShows(this)) {
                const QRectF ring(c.x() - 15.75, c.y() - 15.75, 31.5, 31.5);
                Component::paintFocusRing(p, ring, ring.height() / 2);
            }
        }
    }

private:
    CalendarTool& tool_;
    NeonGlow glow_;
    Date shown_;
    // The cells of the month being pushed out, read just while push_ is moving.
    std::vector<MonthGrid::Cell> leaving_;
    int pushDirection_ = 1;
    // Both springs rest at 1, which means arrived, so a new card is drawn settled.
    SpringValue push_{1};
    SpringValue slide_{1};
    // drawnRing() reads this without a test while slide_ is moving, so it must be set before
    // slide_ is started.
    std::optional<QPointF> slideFrom_;
    // A grid shows at most six weeks.
    std::array<FigureSpot*, 42> spots_{};
};

// The selected day: its name, date and event count over its events.
class CalendarDayCard : public QWidget {
public:
    explicit CalendarDayCard(CalendarTool& tool) : QWidget(&tool), tool_(tool) {
        setObjectName(QStringLiteral("CalendarDayCard"));
        bodyIn_.setOnChange([this] { bodyMoved(); });
    }

    // Another day: its content fades in while it rises 6 points into place.
    void dayChanged() {
        // Back to 0 before the new target, so a quick second choice starts its fade from the
        // beginning. The call to bodyMoved() at the end applies that first step at once.
        bodyIn_.setValue(0);
        bodyIn_.setTarget(1, kMove);
        bodyMoved();
    }
    // An opacity has to stay within 0 to 1 whatever the spring's value. The offset is not clamped
    // and follows the spring as it is.
    double bodyOpacity() const { return std::clamp(bodyIn_.value(), 0.0, 1.0); }
    double bodyOffset() const { return 6 * (1 - bodyIn_.value()); }
    bool isFading() const { return bodyIn_.isAnimating(); }

    // The event list is a child widget, so this card's painter cannot fade it; its transition is
    // given the opacity and offset instead. At rest it gets a default Frame. The empty-day text is
    // painted by the card itself, and for that the repaint is enough.
    void bodyMoved() {
        if (tool_.list_) {
            if (auto* t = GrabbedTransition::of(tool_.list_)) {
                GrabbedTransition::Frame f;
                if (bodyIn_.isAnimating()) {
                    f.opacity = bodyOpacity();
                    f.offset = QPointF(0, bodyOffset());
                }
                t->setFrame(this, f);
            }
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        CardBackground::paint(p, QRectF(rect()), std::nullopt, 0);
        // layoutCards() measures the same eyebrow, title and word fonts to place the count and the
        // list, so a change to one of them has to be made there too.
        const QFont eyebrow = Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.8);
        const QFont title = Fonts::system(17, Fonts::Weight::bold, Fonts::Design::rounded);
        const QFontMetricsF em(eyebrow), tm(title);
        p.setFont(eyebrow);
        p.setPen(tool_.accent_);
        p.drawText(QRectF(kPad, kPad, width(), em.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tool_.dayHeading());
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QRectF(kPad, kPad + em.height() + 1, width(), tm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, tool_.dayTitle());
        // The count's word sits right of its figure.
        const QFont word = Fonts::system(11, Fonts::Weight::medium);
        const QFontMetricsF wm(word);
        p.setFont(word);
        p.setPen(Palette::secondary());
        const double wordWidth = wm.horizontalAdvance(tool_.countWord());
        p.drawText(QRectF(width() - kPad - wordWidth, kPad, wordWidth, em.height() + 1 + tm.height()),
                   Qt::AlignRight | Qt::AlignBottom, tool_.countWord());
        if (tool_.showsEmptyDay()) {
            // The same sum that layoutCards() uses for the top of the list, so the empty-day text
            // takes the room the list would have had.
            const double top = kPad + em.height() + 1 + tm.height() + 10;
            const QRectF body(0, top + bodyOffset(), width(), height() - top - kPad);
            // Set after the heading and the count's word are drawn, so the fade touches only what
            // follows.
            p.setOpacity(bodyOpacity());
            const QFont head = Fonts::system(13, Fonts::Weight::semibold);
            const QFont msg = Fonts::system(11);
            const QFontMetricsF hm(head), mm(msg);
            // Glyph, gap, heading, gap and message as one block. With text heights of 16 and 13 it
            // is 67, so it starts 33.5 above the middle of the body.
            const double total = 26 + 6 + hm.height() + 6 + mm.height();
            double y = body.center().y() - total / 2;
            Icons::draw(p, Symbol("sun.max.fill"), QRectF(0, y, width(), 26), 22,
                        Theme::withOpacity(tool_.accent_, 0.85));
            y += 26 + 6;
            p.setFont(head);
            p.setPen(Qt::white);
            p.drawText(QRectF(0, y, width(), hm.height()), Qt::AlignCenter,
                       QStringLiteral("Nothing scheduled"));
            y += hm.height() + 6;
            p.setFont(msg);
            p.setPen(Palette::tertiary());
            p.drawText(QRectF(0, y, width(), mm.height()), Qt::AlignCenter, tool_.emptyMessage());
        }
    }

private:
    CalendarTool& tool_;
    SpringValue bodyIn_{1};
};

CalendarTool::CalendarTool(PortedEventStore& store, std::optional<Date> selected, QWidget* parent)
    : QWidget(parent), store_(store), calendar_(userCalendar()), accent_(Theme::accent(ToolID::calendar)),
      selected_(selected.value_or(Clock::shared().now())) {
    setObjectName(QStringLiteral("CalendarTool"));
    connect(&store_, &PortedEventStore::accessChanged, this, [this] { rebuild(); });
    connect(&store_, &PortedEventStore::eventsChanged, this, [this] {
        // Worked out once when the events change, so painting a cell needs just a lookup. It
        // precedes refreshDay() so that dots and rows come from the same events.
        dots_ = QuorvelKit::CalendarItems::eventDots(store_.events(), calendar_);
        refreshDay();
    });
    connect(&store_, &PortedEventStore::monthChanged, this, [this] {
        // month_ is set in rebuild() alone and to this type, which is what makes the cast valid
        // here and in the methods below.
        if (month_) static_cast<CalendarMonthCard*>(month_)->monthChanged();
        if (today_) static_cast<NavButton*>(today_)->setDim(isShowingToday());
    });
    dots_ = QuorvelKit::CalendarItems::eventDots(store_.events(), calendar_);
    // Last, because the cards it builds read the store, the calendar, the selection and the dots.
    rebuild();
}

CalendarTool::~CalendarTool() {
    // The tick repeats until it is cancelled, so it is stopped with the tool it serves.
    if (minuteTick_) minuteTick_->cancel();
}

StateHeroContent CalendarTool::heroContent(Access access, QColor accent, std::function<void()> allow) {
    static const AccessHeroTexts texts{
        .eyebrow = QStringLiteral("Calendar"),
        .footnote = QStringLiteral("Read on this computer only. Nothing leaves it."),
        .askTitle = QStringLiteral("Your month at a glance"),
        .askMessage = QStringLiteral(
            "See this month, the days that are busy and what's next, one swipe from the top of your screen."),
        .deniedTitle = QStringLiteral("Calendar access is off"),
        .deniedMessage = QStringLiteral(
            "Turn it back on to see your month here. Quorvel reads your calendars only while access is on."),
        .unavailableTitle = QStringLiteral("No calendar service"),
        .unavailableMessage = QStringLiteral("Quorvel reads the desktop's calendars through Evolution Data "
                                             "Server, and it did not answer on this computer."),
    };
    // Access that is neither denied nor unavailable falls to the asking face. rebuild() does not
    // call this when access is granted.
    const AccessFace face = access == Access::denied        ? AccessFace::denied
                            : access == Access::unavailable ? AccessFace::unavailable
                                                            : AccessFace::ask;
    return accessHeroContent(texts, face, accent, std::move(allow));
}

void CalendarTool::rebuild() {
    const Access access = store_.calendarAccess();
    // A signal that leaves access as it was stops here. Going on would throw away the cards, along
    // with the list's scroll position and any movement under way.
    if (builtFor_ == access) return;
    builtFor_ = access;
    // The access hero's own button may have led here.
    retire(hero_);
    hero_ = nullptr;
    retire(month_);
    month_ = nullptr;
    retire(day_);
    day_ = nullptr;
    // The buttons are children of the month card, and the count and the list of the day card, so
    // they go with the cards retired above. Just the pointers are dropped here.
    previous_ = today_ = next_ = nullptr;
    count_ = nullptr;
    list_ = nullptr;
    listHost_ = nullptr;
    column_ = nullptr;
    rows_.clear();
    if (access != Access::granted) {
        // A lock marks access that was refused or cannot be had; before the user has been asked
        // there is no badge.
        const std::optional<Symbol> badge =
            access == Access::notAsked ? std::nullopt : std::optional<Symbol>(Symbol("lock.fill"));
        hero_ = new StateHero(heroContent(access, accent_, [this] { store_.requestCalendarAccess(); }),
                              new HeroGlyph(Symbol("calendar"), badge, accent_, false), this);
        hero_->show();
        // month_ is null on this path, so this sizes the hero and returns.
        layoutCards();
        return;
    }
    auto* month = new CalendarMonthCard(*this);
    month_ = month;
    previous_ = new NavButton(Symbol("chevron.left"), QString(), 0.85, month_);
    previous_->setToolTip(QStringLiteral("Previous month"));
    previous_->setAccessibleName(QStringLiteral("Previous month"));
    previous_->setAction([this] { shiftMonth(-1); });
    today_ = new NavButton(std::nullopt, QStringLiteral("Today"), 0.9, month_);
    today_->setAccessibleName(QStringLiteral("Today"));
    today_->setAction([this] { goToToday(); });
    next_ = new NavButton(Symbol("chevron.right"), QString(), 0.85, month_);
    next_->setToolTip(QStringLiteral("Next month"));
    next_->setAccessibleName(QStringLiteral("Next month"));
    next_->setAction([this] { shiftMonth(1); });
    static_cast<NavButton*>(today_)->setDim(isShowingToday());
    for (Component* button : {previous_, today_, next_})
        button->setKeyboardReachable(0);
    day_ = new CalendarDayCard(*this);
    // Shows 0 until refreshDay() puts in the real number.
    count_ = new BigNumber(QStringLiteral("0"), ToolID::calendar, 26, std::nullopt, day_);
    // A busy day scrolls; the list keeps its rows at the top.
    auto* scroll = makeQuietScroll(day_);
    list_ = scroll;
    column_ = addScrollColumn(scroll, 6, &listHost_);
    Entrance::appear(month_, 0);
    Entrance::appear(day_, 1);
    month_->show();
    day_->show();
    // Needs the count, the list, its host and its column, so it runs after all four are made.
    refreshDay();
    layoutCards();
}

// Worked out anew from the store's month at each call, so an index is good just as long as the
// month stays the same.
std::vector<MonthGrid::Cell> CalendarTool::cells() const {
    return MonthGrid::cells(store_.month(), calendar_);
}

QRectF CalendarTool::cellRect(int index) const {
    if (!month_) return {};
    return static_cast<CalendarMonthCard*>(month_)->cellRect(index, int(cells().size()));
}

std::vector<QColor> CalendarTool::dotsFor(Date day) const {
    std::vector<QColor> out;
    // The map's keys are the first second of a day, so 09:00 and 15:30 on one day find the same
    // entry. A day without events gives an empty list.
    const auto it = dots_.find(calendar_.startOfDay(day).unixSeconds);
    if (it != dots_.end())
        for (const auto& rgb : it->second)
            out.push_back(Theme::fromRgb(rgb));
    return out;
}

bool CalendarTool::isShowingToday() const {
    const Date now = Clock::shared().now();
    // Both the month on show and the selected day must match. With today selected and another
    // month on show, the Today button still has somewhere to go and is not dimmed.
    const auto a = calendar_.components(store_.month()), b = calendar_.components(now);
    return a.year == b.year && a.month == b.month && calendar_.isSameDay(selected_, now);
}

QString CalendarTool::monthTitle() const {
    return qs(calendar_.format(store_.month(), "LLLL")) + QLatin1Char(' ') +
           qs(calendar_.format(store_.month(), "y"));
}

QString CalendarTool::dayHeading() const {
    if (calendar_.isSameDay(selected_, Clock::shared().now())) return QStringLiteral("TODAY");
    return qs(calendar_.format(selected_, "EEEE")).toUpper();
}

QString CalendarTool::dayTitle() const {
    return qs(calendar_.format(selected_, "MMMMd"));
}

QString CalendarTool::countWord() const {
    // One event takes the singular; none and several take the plural.
    return store_.eventsOn(selected_).size() == 1 ? QStringLiteral("event") : QStringLiteral("events");
}

std::vector<CalendarEventRow*> CalendarTool::rows() const {
    return rows_;
}

bool CalendarTool::showsEmptyDay() const {
    // False as well while the hero is up, since there is no day card then.
    return day_ && rows_.empty();
}

QString CalendarTool::emptyMessage() const {
    return calendar_.isSameDay(selected_, Clock::shared().now())
               ? QStringLiteral("The rest of today is yours.")
               : QStringLiteral("A free day.");
}

void CalendarTool::select(Date day) {
    // Kept because selectionMoved() needs the day the ring leaves, and the next line overwrites
    // it.
    const Date previous = selected_;
    selected_ = day;
    if (today_) static_cast<NavButton*>(today_)->setDim(isShowingToday());
    // The new rows are in place before the fade starts. Choosing the same day again still
    // refreshes them but moves nothing. The test below covers day_ too, since rebuild() sets and
    // clears both cards together.
    refreshDay();
    if (!month_ || calendar_.isSameDay(previous, day)) return;
    static_cast<CalendarMonthCard*>(month_)->selectionMoved(previous);
    static_cast<CalendarDayCard*>(day_)->dayChanged();
}

int CalendarTool::todayGlowRenders() const {
    return month_ ? static_cast<CalendarMonthCard*>(month_)->glowRenders() : 0;
}

bool CalendarTool::isPushingMonth() const {
    return month_ && static_cast<CalendarMonthCard*>(month_)->isPushing();
}

int CalendarTool::pushDirection() const {
    return month_ ? static_cast<CalendarMonthCard*>(month_)->pushDirection() : 0;
}

double CalendarTool::pushProgress() const {
    // Without a card the answer is 1, the value of a push that has finished.
    return month_ ? static_cast<CalendarMonthCard*>(month_)->pushProgress() : 1;
}

std::optional<QPointF> CalendarTool::drawnRing() const {
    if (!month_) return std::nullopt;
    return static_cast<CalendarMonthCard*>(month_)->drawnRing();
}

bool CalendarTool::isSlidingRing() const {
    return month_ && static_cast<CalendarMonthCard*>(month_)->isSliding();
}

double CalendarTool::dayBodyOpacity() const {
    return day_ ? static_cast<CalendarDayCard*>(day_)->bodyOpacity() : 1;
}

double CalendarTool::dayBodyOffset() const {
    return day_ ? static_cast<CalendarDayCard*>(day_)->bodyOffset() : 0;
}

void CalendarTool::shiftMonth(int months) {
    const Date target = calendar_.addingMonths(store_.month(), months);
    // Set before the store changes, because the month card reads it when the store reports the new
    // month.
    direction_ = months;
    QPointer<CalendarTool> self(this);
    // The target is fixed now but the store changes in a queued call. The tool may be gone by
    // then, and QPointer turns null when its object is deleted.
    MainQueue::after(0, [self, target] {
        if (self) self->store_.setMonth(target);
    });
}

void CalendarTool::goToToday() {
    const Date now = Clock::shared().now();
    // With April on show on 10 March this gives -1, and with February on show it gives 1. Within
    // the current month it has no effect, as the month card does not push for the same month.
    direction_ = now < store_.month() ? -1 : 1;
    QPointer<CalendarTool> self(this);
    MainQueue::after(0, [self, now] {
        if (!self) return;
        // Month first, then day, so select() looks for the ring's place in the grid of today's
        // month.
        self->store_.setMonth(now);
        self->select(now);
    });
}

void CalendarTool::refreshDay() {
    // The store's signals and showEvent() also come here while the hero is up, when there is
    // nothing to fill.
    if (!day_) return;
    const auto events = store_.eventsOn(selected_);
    count_->setText(QString::number(events.size()));
    // deleteLater() keeps a row alive until control is back in the event loop, so a handler still
    // running in it can finish. rows_ is cleared at once, so the minute tick cannot reach a row on
    // its way out.
    for (auto* row : rows_)
        row->deleteLater();
    rows_.clear();
    const Date now = Clock::shared().now();
    auto* column = column_;
    // takeAt() hands over the layout item, which is deleted here; that does not delete the row
    // widget in it. The stretch from the last round goes too, or the stretches would pile up.
    while (column->count() > 0)
        delete column->takeAt(0);
    for (const auto& e : events) {
        auto* row = new CalendarEventRow(e, now, accent_, listHost_);
        column->addWidget(row);
        // The order number stops at 12, so on a day of 30 events the thirteenth row and those
        // after it share one number.
        Entrance::appear(row, std::min(int(rows_.size()), 12));
        rows_.push_back(row);
    }
    column->addStretch(1);
    // Hidden on an empty day, when the card paints its message in the same place.
    list_->setVisible(!rows_.empty());
    // The rows follow the clock to the minute while they are on screen.
    if (minuteTick_) minuteTick_->cancel();
    minuteTick_.reset();
    // No tick for an empty day or a hidden tool. The callback reads rows_ when it runs, so it
    // follows whatever rows are there by then.
    if (!rows_.empty() && isVisible()) {
        QPointer<CalendarTool> self(this);
        minuteTick_ = MainQueue::every(60, [self] {
            if (!self) return;
            const Date t = Clock::shared().now();
            for (auto* row : self->rows_)
                row->setNow(t);
        });
    }
    // The width of the figure and of its word depend on the number of events, so the count has to
    // be placed again.
    layoutCards();
    day_->update();
}

void CalendarTool::layoutCards() {
    if (hero_) hero_->setGeometry(rect());
    if (!month_) return;
    // The month takes at most 290, and half of what is left after the gap of 10 when space is
    // short. A width of 700 gives 290 and 400; a width of 400 gives 195 and 195.
    const int monthWidth = std::min(290, (width() - 10) / 2);
    month_->setGeometry(0, 0, monthWidth, height());
    static_cast<CalendarMonthCard*>(month_)->layoutButtons();
    day_->setGeometry(monthWidth + 10, 0, width() - monthWidth - 10, height());
    const QFontMetricsF em(Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.8));
    const QFontMetricsF tm(Fonts::system(17, Fonts::Weight::bold, Fonts::Design::rounded));
    const QFontMetricsF wm(Fonts::system(11, Fonts::Weight::medium));
    const int header = int(std::ceil(em.height() + 1 + tm.height()));
    const QSize cs = count_->sizeHint();
    const int wordWidth = int(std::ceil(wm.horizontalAdvance(countWord())));
    // Right to left: padding, word, gap of 4, figure. In a day card 400 wide, with a word of 35
    // and a figure of 20, x is 329. The figure's bottom sits at the foot of the header, where the
    // word is aligned as well.
    count_->setGeometry(day_->width() - int(kPad) - wordWidth - 4 - cs.width(),
                        int(kPad) + header - cs.height(), cs.width(), cs.height());
    const int top = int(kPad) + header + 10;
    // A window too short for the header would give a negative height, so it stops at zero.
    list_->setGeometry(int(kPad), top, day_->width() - 2 * int(kPad),
                       std::max(0, day_->height() - top - int(kPad)));
}

void CalendarTool::showEvent(QShowEvent*) {
    store_.refreshAccess();
    store_.reloadEvents();
    store_.reloadReminders();
    // Runs even if the store sends no signal, because hideEvent() stopped the tick and the rows
    // may still show the time at which the tool was hidden.
    refreshDay();
}

void CalendarTool::hideEvent(QHideEvent*) {
    // Hidden rows need no updates. showEvent() starts a new tick through refreshDay() if there are
    // rows to follow.
    if (minuteTick_) minuteTick_->cancel();
    minuteTick_.reset();
}

void CalendarTool::resizeEvent(QResizeEvent*) {
    layoutCards();
}

} // namespace Quorvel
