/*
 * Shows the weather store as a full tool and as a small home card. WeatherTool listens to the
 * store's changed() signal, derives one of four states from it and builds a new body for that
 * state, except that a forecast already on screen stays and updates itself. The forecast view
 * paints its panels by hand and lays invisible spots over them for clicks and the keyboard, so
 * painted and placed geometry must agree. User actions go to the store, whose signal then brings
 * the result back to the view. The home card repaints and renews its description on the same
 * signal.
 */
#include "Quorvel/Tools/Weather/WeatherTool.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/HotSpot.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Design/Widgets/Spinner.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "Quorvel/Tools/Weather/WeatherSymbolMotion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QImage>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace Quorvel {

using namespace QuorvelKit;

namespace {

// Text too long for the rectangle is cut with an ellipsis at its right end, so callers control the
// cut through the rectangle's width.
void drawText(QPainter& p, const QRectF& r, const QString& s, const QFont& f, const QColor& c, int align) {
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, align, QFontMetricsF(f).elidedText(s, Qt::ElideRight, r.width()));
}

Symbol weatherSymbol(const std::string& code) {
    return Symbol::namedOrFallback(WeatherReport::iconName(code));
}

// The forecast itself: the now panel on the left, the days on the right.
class ReportView : public QWidget {
public:
    // Builds the spots before the first syncFigures() call, which places them and would otherwise
    // meet null pointers. The animated values ask for a repaint whenever they move.
    ReportView(WeatherStore& store, QColor accent, QWidget* parent)
        : QWidget(parent), store_(store), accent_(accent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setMouseTracking(true);
        // WeatherTool finds this view by this name and then casts without a check, so no other
        // kind of child widget may carry it.
        setObjectName(QStringLiteral("weatherReport"));
        symbol_.setOnChange([this] { update(); });
        temperature_.setOnChange([this] { update(); });
        for (auto& g : grown_)
            g.setOnChange([this] { update(); });
        // The header's place, unit and refresh are drawn with the card;
        // these take their clicks, Tab and a screen reader's questions.
        place_ = new HotSpot(
            QStringLiteral("Change city"), QStringLiteral("Change city"),
            [this] { store_.setEditingCity(true); }, this);
        unit_ = new HotSpot(
            QStringLiteral("Switch units"), QStringLiteral("Switch units"),
            [this] { store_.setUseFahrenheit(!store_.useFahrenheit()); }, this);
        unit_->setRingRadius(9);
        refresh_ = new HotSpot(
            QStringLiteral("Refresh"), QStringLiteral("Refresh"), [this] { store_.refresh(true); }, this);
        refresh_->setRingRadius(9);
        for (auto& day : days_)
            day = new FigureSpot(this);
        // The first figure is set without rolling, as there is no earlier temperature to roll
        // from; later store changes animate.
        syncFigures(false);
        connect(&store_, &WeatherStore::changed, this, [this] { syncFigures(true); });
    }
    const WeatherSymbolMotion& symbolMotion() const { return symbol_; }
    // How far day `index`'s bar has grown in (0 … 1, the spring may overshoot).
    double dayGrown(int index) const {
        // An index outside the array counts as fully grown.
        return index >= 0 && index < int(grown_.size()) ? grown_[std::size_t(index)].value() : 1.0;
    }
    const RollingText& temperature() const { return temperature_; }
    // Takes 38 % of the width up to 270: a view 700 wide gives 266, while one 800 wide would give
    // 304 and is held at 270. The header rectangles below are measured from this panel.
    QRectF nowRect() const { return QRectF(0, 0, std::min(width() * 0.38, 270.0), height()); }
    // In a panel 270 wide this runs from 12 to 198, the unit pill from 204 to 234 and the refresh
    // circle from 240 to 258, which leaves a gap of 6 between neighbours and a margin of 12 at the
    // right.
    QRectF placeRect() const { return QRectF(12, 12, nowRect().width() - 24 - 60, 18); }
    QRectF unitRect() const { return QRectF(nowRect().right() - 12 - 18 - 6 - 30, 12, 30, 18); }
    QRectF refreshRect() const { return QRectF(nowRect().right() - 12 - 18, 12, 18, 18); }

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        symbol_.play();
        // The day bars grow from their centres, one column after another.
        for (std::size_t i = 0; i < grown_.size(); ++i) {
            grown_[i].setValue(0);
            // The last argument staggers the start: 0.15 for the first column, 0.20 for the second
            // and 0.45 for a seventh.
            grown_[i].setTarget(1, kGrowSpring, double(i) * 0.05 + 0.15);
        }
    }

    // The spots lie at positions computed from the view's size, so they have to be placed again
    // whenever it changes.
    void resizeEvent(QResizeEvent*) override { placeSpots(); }

    // Paints the now panel from the top down by advancing y, then the days card column by column.
    // It also records the bars' rectangles for barRect(), so those describe the last painting and
    // not the current data.
    void paintEvent(QPaintEvent*) override {
        // A new city clears the report, and this view may still exist for a moment until its
        // deferred deletion.
        if (!store_.report()) return;
        const WeatherReport& report = *store_.report();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF now = nowRect();
        CardBackground::paint(p, now, accent_, 0);
        // Header: place, unit pill, refresh.
        const QString place = store_.place() ? QString::fromStdString(store_.place()->name) : QString();
        Icons::draw(p, "location.fill", QRectF(12, 12, 10, 18), 9, accent_);
        const QFont placeFont = Fonts::system(12, Fonts::Weight::semibold);
        // The name's width is capped so that the pin before it and the chevron after it still fit.
        // In a panel 270 wide the cap is 156, which puts the chevron at 186 to 196, just inside
        // placeRect(). placeSpots() repeats this sum for the clickable area.
        const double placeW =
            std::min(QFontMetricsF(placeFont).horizontalAdvance(place), placeRect().width() - 30);
        // One unit wider than measured, so that rounding does not make a name that fits end in an
        // ellipsis.
        drawText(p, QRectF(26, 12, placeW + 1, 18), place, placeFont, Palette::text(),
                 Qt::AlignVCenter | Qt::AlignLeft);
        Icons::draw(p, "chevron.down", QRectF(26 + placeW + 4, 12, 10, 18), 8, Palette::tertiary());
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(0.08));
        p.drawRoundedRect(unitRect(), 9, 9);
        drawText(p, unitRect(),
                 store_.useFahrenheit() ? QStringLiteral("\u00B0F") : QStringLiteral("\u00B0C"),
                 Fonts::system(10, Fonts::Weight::bold), Palette::secondary(), Qt::AlignCenter);
        p.setBrush(Theme::white(0.06));
        p.drawEllipse(refreshRect());
        Icons::draw(p, "arrow.clockwise", refreshRect(), 9, Palette::text());

        // Symbol and temperature, condition, today's range.
        const double blockH = 50 + 4 + 18 + 4 + 14;
        const double detailH = 22;
        // Centres the block between the header and the chips. With a height of 260, 106 units are
        // left over, so the block starts at 30 + 53 = 83.
        double y = 12 + 18 + (now.height() - 24 - 18 - detailH - blockH) / 2;
        const QColor symbolColor = Theme::isMinimal() ? Palette::text() : accent_;
        {
            const QRectF box(12, y, 48, 50);
            const auto drawSymbol = [&](QPainter& painter) {
                symbol_.paint(painter, weatherSymbol(report.symbol), box, 40, symbolColor);
            };
            // The glow takes the same drawing as its source and goes down first; the sharp symbol
            // is then drawn over it. The numbers passed along change with the motion and with the
            // symbol's code.
            symbolGlow_.paint(p, box, accent_, 8,
                              {symbol_.bounceProgress(), symbol_.sweepProgress(),
                               double(qHash(QString::fromStdString(report.symbol)))},
                              drawSymbol);
            drawSymbol(p);
        }
        p.save();
        // Digits in mid-roll may leave their line, so they are clipped to 10 above and 10 below
        // it. The left edge at 72 clears the symbol and the width leaves 12 free at the right.
        p.setClipRect(QRectF(12 + 48 + 12, y - 10, now.width() - 84, 70));
        p.setPen(Theme::isMinimal() ? Palette::text() : Theme::accent(ToolID::weather));
        temperature_.paint(p, QRectF(12 + 48 + 12, y, now.width() - 84, 50), Qt::AlignLeft,
                           Fonts::system(46, Fonts::Weight::bold, Fonts::Design::rounded));
        p.restore();
        y += 54;
        drawText(p, QRectF(12, y, now.width() - 24, 18),
                 QString::fromStdString(WeatherReport::conditionName(report.symbol)),
                 Fonts::system(14, Fonts::Weight::semibold), Palette::text(),
                 Qt::AlignVCenter | Qt::AlignLeft);
        y += 22;
        if (!report.days.empty()) {
            // The first day of the report is treated as today, here and in the days card.
            const auto& today = report.days.front();
            drawText(p, QRectF(12, y, now.width() - 24, 14),
                     QStringLiteral("H ") + store_.temperatureText(today.high) + QStringLiteral("   L ") +
                         store_.temperatureText(today.low),
                     Fonts::system(11.5, Fonts::Weight::medium), Palette::secondary(),
                     Qt::AlignVCenter | Qt::AlignLeft);
        }
        // Detail chips.
        double x = 12;
        const double chipY = now.bottom() - 12 - detailH;
        // Draws one chip and moves x past it, so chips line up in the order of the calls and a
        // missing value leaves no hole. Text 40 wide makes a chip of 8 + 10 + 4 + 40 + 8 = 70, and
        // the next one starts at 12 + 70 + 6 = 88.
        auto chip = [&](Symbol symbol, const QString& text) {
            const QFont f = Fonts::system(10.5, Fonts::Weight::semibold);
            const double w = 8 + 10 + 4 + QFontMetricsF(f).horizontalAdvance(text) + 8;
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::white(0.07));
            p.drawRoundedRect(QRectF(x, chipY, w, detailH), detailH / 2, detailH / 2);
            Icons::draw(p, symbol, QRectF(x + 8, chipY, 10, detailH), 9, accent_);
            drawText(p, QRectF(x + 22, chipY, w - 22, detailH), text, f, Palette::text(),
                     Qt::AlignVCenter | Qt::AlignLeft);
            x += w + 6;
        };
        if (report.wind) chip("wind", QString::fromStdString(WeatherText::wind(*report.wind)));
        if (report.humidity)
            chip("humidity.fill", QString::fromStdString(WeatherText::humidity(*report.humidity)));

        // Days card.
        const QRectF days(now.right() + 10, 0, width() - now.right() - 10, height());
        CardBackground::paint(p, days, Theme::accent(ToolID::weather), 0);
        drawText(p, QRectF(days.left() + 12, 10, days.width() / 2, 14),
                 QString::number(report.days.size()) + QStringLiteral("-day forecast"),
                 Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.7), Palette::secondary(),
                 Qt::AlignVCenter | Qt::AlignLeft);
        drawText(p, QRectF(days.center().x(), 10, days.width() / 2 - 12, 14), QStringLiteral("MET Norway"),
                 Fonts::system(10), Palette::tertiary(), Qt::AlignVCenter | Qt::AlignRight);
        // Cleared before the early return, so a day that is no longer drawn reports an empty
        // rectangle rather than its old one.
        barRects_.fill(QRectF());
        if (report.days.empty()) return;
        // The lowest low and highest high of the whole forecast form one scale shared by the
        // columns, so the bars can be compared from day to day.
        double low = report.days.front().low, high = report.days.front().high;
        for (const auto& d : report.days) {
            low = std::min(low, d.low);
            high = std::max(high, d.high);
        }
        const QRectF area = days.adjusted(10, 30, -10, -10);
        // Columns are parted by gaps of 4, one fewer than there are days. With seven days in an
        // area 404 wide, each is (404 - 24) / 7, about 54.3. dayColumn() must follow the same
        // layout, or the spots drift off the columns.
        const double colW = (area.width() - 4 * double(report.days.size() - 1)) / double(report.days.size());
        const Calendar calendar = currentCalendar();
        // Bounded by the array as well as by the report, since both barRects_ and grown_ have ten
        // entries.
        for (std::size_t i = 0; i < std::min(report.days.size(), barRects_.size()); ++i) {
            const auto& d = report.days[i];
            const QRectF col(area.left() + double(i) * (colW + 4), area.top(), colW, area.height());
            if (i == 0) {
                p.setPen(Qt::NoPen);
                p.setBrush(Theme::withOpacity(accent_, 0.12));
                p.drawRoundedRect(col, 10, 10);
            }
            double cy = col.top() + 5;
            const QString name =
                i == 0 ? QStringLiteral("Today") : QString::fromStdString(calendar.format(d.date, "EEE"));
            drawText(p, QRectF(col.left(), cy, colW, 14), name,
                     Fonts::system(10.5, i == 0 ? Fonts::Weight::bold : Fonts::Weight::semibold),
                     i == 0 ? Palette::text() : Palette::secondary(), Qt::AlignCenter);
            cy += 18;
            Icons::draw(p, weatherSymbol(d.symbol), QRectF(col.left(), cy, colW, 18), 15, symbolColor);
            cy += 22;
            drawText(p, QRectF(col.left(), cy, colW, 15), store_.temperatureText(d.high),
                     Fonts::system(12, Fonts::Weight::bold, Fonts::Design::rounded), Palette::text(),
                     Qt::AlignCenter);
            cy += 19;
            const double lowH = 14;
            // The track gets the height left after the texts and symbol: the lines above use 64
            // and those below 23, so a column 220 high leaves 133. In a very low view it stays at
            // 16 and may run past the column.
            const double H = std::max(16.0, col.bottom() - 5 - lowH - 4 - cy);
            // Only today's column hands over the current temperature, so the other days get no
            // marker.
            const auto bar =
                WeatherTool::rangeBar(low, high, d.low, d.high,
                                      i == 0 ? std::optional<double>(report.temperature) : std::nullopt, H);
            const double cx = col.center().x();
            p.setPen(Qt::NoPen);
            p.setBrush(Palette::track());
            p.drawRoundedRect(QRectF(cx - 2.5, cy, 5, H), 2.5, 2.5);
            const double grown = dayGrown(int(i));
            // Scaled about its own centre from 5 % while it grows in.
            const double scale = 0.05 + 0.95 * std::max(0.0, grown);
            const double barCentre = cy + bar.top + bar.height / 2;
            // A bar with top 40 and height 60 has its centre at 70; at the start of its growth it
            // is 3 high, from 68.5 to 71.5.
            const QRectF fill(cx - 2.5, barCentre - bar.height * scale / 2, 5, bar.height * scale);
            if (Theme::isMinimal()) {
                p.setBrush(Palette::text());
            } else {
                // The gradient spans the fill and not the track, so a short bar shows the full
                // blend too.
                QLinearGradient g(fill.topLeft(), fill.bottomLeft());
                g.setColorAt(0, Theme::fromHex(0xFFB340));
                g.setColorAt(1, Theme::fromHex(0x5AC8FA));
                p.setBrush(g);
            }
            // The corner may not exceed half the height: a bar only 3 high gets 1.5 instead of
            // 2.5.
            const double radius = std::min(2.5, fill.height() / 2);
            // Drawn before the fill so that the shadow lies beneath it.
            if (i == 0) paintTodayShadow(p, fill, radius);
            barRects_[i] = fill;
            p.drawRoundedRect(fill, radius, radius);
            // Today's marker fades in with its bar. The clamp below keeps the spring's overshoot
            // out of the opacity.
            if (bar.marker >= 0 && grown > 0) {
                p.save();
                p.setOpacity(p.opacity() * std::clamp(grown, 0.0, 1.0));
                p.setBrush(Qt::white);
                p.setPen(QPen(QColor(0, 0, 0, 153), 1.5));
                p.drawEllipse(QPointF(cx, cy + bar.marker), 3.5, 3.5);
                p.restore();
                p.setPen(Qt::NoPen);
            }
            drawText(p, QRectF(col.left(), cy + H + 4, colW, lowH), store_.temperatureText(d.low),
                     Fonts::system(11, Fonts::Weight::medium, Fonts::Design::rounded), Palette::secondary(),
                     Qt::AlignCenter);
        }
    }

public:
    // Where day `index`'s bar fill was last drawn (empty when it was not).
    QRectF barRect(int index) const {
        return index >= 0 && index < int(barRects_.size()) ? barRects_[std::size_t(index)] : QRectF();
    }

private:
    // Under the neon look today's bar casts a soft shadow of radius 5 in
    // the accent at 70 %; the other looks and days cast none. The blur is
    // kept while the bar stands still and made again only as it grows.
    void paintTodayShadow(QPainter& p, const QRectF& fill, double corner) {
        // An empty fill has nothing to cast a shadow and would only cost a blur.
        if (!Theme::isNeon() || fill.isEmpty()) return;
        constexpr double kRadius = 5;
        constexpr double kMargin = 8; // room for the blur to spread
        // The mask is made in device pixels to stay sharp on dense screens. A fill of 5 by 100
        // with the margin on both sides is 21 by 116, which at ratio 2 becomes an image of 42 by
        // 232.
        const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QColor color = Theme::withOpacity(accent_, 0.7);
        // The kept blur is reused only while the fill, the pixel ratio and the colour are those it
        // was made for. Anything new that alters the picture must join this test, or a stale
        // shadow is drawn.
        if (todayShadow_.isNull() || todayShadowFill_ != fill || todayShadowRatio_ != ratio ||
            todayShadowColor_ != color) {
            const QRectF area = fill.adjusted(-kMargin, -kMargin, kMargin, kMargin);
            QImage mask(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)),
                        QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            {
                QPainter mp(&mask);
                mp.setRenderHint(QPainter::Antialiasing);
                mp.scale(ratio, ratio);
                // Moves the padded area's corner to the image's origin, so the bar lands 8 in from
                // the left and top with room around it. The painter is closed by the end of this
                // block, before the mask is read.
                mp.translate(-area.topLeft());
                mp.setPen(Qt::NoPen);
                mp.setBrush(Qt::white);
                mp.drawRoundedRect(fill, corner, corner);
            }
            todayShadow_ = NeonGlow::softShadow(mask, color, kRadius, ratio);
            // Marks the image as dense, so it is drawn at its logical size and not enlarged by the
            // ratio.
            todayShadow_.setDevicePixelRatio(ratio);
            todayShadowFill_ = fill;
            todayShadowRatio_ = ratio;
            todayShadowColor_ = color;
        }
        // Shifted back by the margin, which brings the bar inside the image exactly over the real
        // one.
        p.drawImage(fill.topLeft() - QPointF(kMargin, kMargin), todayShadow_);
    }

    // Day `i`'s column of `count` in the days card.
    QRectF dayColumn(std::size_t i, std::size_t count) const {
        const QRectF now = nowRect();
        const QRectF days(now.right() + 10, 0, width() - now.right() - 10, height());
        const QRectF area = days.adjusted(10, 30, -10, -10);
        const double colW = (area.width() - 4 * double(count - 1)) / double(count);
        return QRectF(area.left() + double(i) * (colW + 4), area.top(), colW, area.height());
    }

    // The spots over the painted header and days, with what they say.
    void placeSpots() {
        const QString place = store_.place() ? QString::fromStdString(store_.place()->name) : QString();
        const double placeW =
            std::min(QFontMetricsF(Fonts::system(12, Fonts::Weight::semibold)).horizontalAdvance(place),
                     placeRect().width() - 30);
        // Reaches from 4 before the pin to 4 past the chevron: a name 60 wide gives an area from 8
        // to 104. A new city name changes this width, which is why syncFigures() places the spots
        // again.
        place_->setGeometry(QRectF(8, 10, 26 + placeW + 4 + 10 + 4 - 8, 22).toAlignedRect());
        place_->setAccessibleDescription(place);
        unit_->setGeometry(unitRect().toAlignedRect());
        unit_->setAccessibleDescription(store_.useFahrenheit() ? QStringLiteral("\u00B0F")
                                                               : QStringLiteral("\u00B0C"));
        refresh_->setGeometry(refreshRect().toAlignedRect());
        // No report counts as no days, so the loop below hides the day spots and does not touch
        // the report.
        const std::size_t count = store_.report() ? std::min(store_.report()->days.size(), days_.size()) : 0;
        const Calendar calendar = currentCalendar();
        for (std::size_t i = 0; i < days_.size(); ++i) {
            // Spots past the last day are hidden, which also takes them out of the Tab order.
            days_[i]->setVisible(i < count);
            if (i >= count) continue;
            const auto& d = store_.report()->days[i];
            days_[i]->setGeometry(dayColumn(i, count).toAlignedRect());
            // The spot says the weekday in full, where the painted column has room only for the
            // short form.
            days_[i]->describe(i == 0 ? QStringLiteral("Today")
                                      : QString::fromStdString(calendar.format(d.date, "EEEE")),
                               QStringLiteral("High %1, low %2, %3")
                                   .arg(store_.temperatureText(d.high), store_.temperatureText(d.low),
                                        QString::fromStdString(WeatherReport::conditionName(d.symbol))));
        }
    }

    // The symbol's code and the temperature figure follow the store; a new
    // temperature (or unit) rolls in.
    void syncFigures(bool animated) {
        // Runs ahead of the report check because the place name and the unit can change without a
        // report being there.
        placeSpots();
        if (!store_.report()) return;
        symbol_.setCode(store_.report()->symbol);
        const QString figure = store_.temperatureText(store_.report()->temperature);
        // The text is built in the chosen unit, so switching from °C to °F rolls just as a new
        // reading does.
        if (animated)
            temperature_.setText(figure, Motion::kAppear);
        else
            temperature_.jumpTo(figure);
        update();
    }

    WeatherStore& store_;
    QColor accent_;
    // The view is the parent of these spots and of the day spots below, so Qt deletes them with
    // it.
    HotSpot* place_ = nullptr;
    HotSpot* unit_ = nullptr;
    HotSpot* refresh_ = nullptr;
    std::array<FigureSpot*, 10> days_{};
    static constexpr QuorvelKit::Spring kGrowSpring{0.6, 0.8, 0};
    WeatherSymbolMotion symbol_;
    RollingText temperature_;
    NeonGlow symbolGlow_;
    // One per day column; a forecast has at most seven days.
    std::array<SpringValue, 10> grown_;
    std::array<QRectF, 10> barRects_;
    // The blurred shadow of today's bar, followed by the fill, pixel ratio and colour it was made
    // with; paintTodayShadow() compares these before using it again.
    QImage todayShadow_;
    QRectF todayShadowFill_;
    double todayShadowRatio_ = 0;
    QColor todayShadowColor_;
};

} // namespace

// Places a day's range on a track of height H with the warmest value at the top. On a scale of 5
// to 25 with H = 100, a day from 10 to 20 gets top 25 and height 50, and a current 12 puts the
// marker at 65.
WeatherTool::Bar WeatherTool::rangeBar(double scaleLow, double scaleHigh, double dayLow, double dayHigh,
                                       std::optional<double> now, double H) {
    // At least one degree, so a forecast with a single temperature throughout does not divide by
    // zero.
    const double span = std::max(scaleHigh - scaleLow, 1.0);
    Bar bar;
    bar.top = (scaleHigh - dayHigh) / span * H;
    const double bottom = (scaleHigh - dayLow) / span * H;
    // A day whose high equals its low would have no height; it still gets a bar of 6.
    bar.height = std::max(bottom - bar.top, 6.0);
    if (now) {
        // The current reading can lie outside the forecast's range. Held to the scale, 27 on a
        // scale ending at 25 puts the marker at the very top, 0.
        const double v = std::min(scaleHigh, std::max(scaleLow, *now));
        bar.marker = H * (scaleHigh - v) / span;
    }
    return bar;
}

WeatherTool::WeatherTool(WeatherStore& store, QColor accent, QWidget* parent)
    : QWidget(parent), store_(store), accent_(accent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&store_, &WeatherStore::changed, this, &WeatherTool::rebuild);
    // The store may have nothing new to announce for a while, so the first body is built without
    // waiting for its signal.
    rebuild();
}

// The report accessors look the view up by name on each call and keep no pointer, because
// rebuild() replaces the body. Without such a view this one returns null.
const WeatherSymbolMotion* WeatherTool::reportSymbol() const {
    auto* view = findChild<QWidget*>(QStringLiteral("weatherReport"));
    return view ? &static_cast<const ReportView*>(view)->symbolMotion() : nullptr;
}

double WeatherTool::reportDayGrown(int index) const {
    auto* view = findChild<QWidget*>(QStringLiteral("weatherReport"));
    // With no report view the answer is 0, unlike an index out of range in an existing view, which
    // gives 1.
    return view ? static_cast<const ReportView*>(view)->dayGrown(index) : 0.0;
}

QRectF WeatherTool::reportBarRect(int index) const {
    auto* view = findChild<QWidget*>(QStringLiteral("weatherReport"));
    if (!view) return {};
    const QRectF r = static_cast<const ReportView*>(view)->barRect(index);
    // The bar is kept in the view's own coordinates and is moved into this widget's. An empty
    // rectangle stays as it is, so callers can still tell that nothing was drawn.
    return r.isEmpty() ? r : r.translated(view->mapTo(this, QPoint(0, 0)));
}

const RollingText* WeatherTool::reportTemperature() const {
    auto* view = findChild<QWidget*>(QStringLiteral("weatherReport"));
    return view ? &static_cast<const ReportView*>(view)->temperature() : nullptr;
}

const WeatherSymbolMotion* WeatherTool::promptSymbol() const {
    auto* view = findChild<QWidget*>(QStringLiteral("weatherPromptSymbol"));
    return view ? &static_cast<const WeatherSymbolView*>(view)->motion() : nullptr;
}

// The order decides. The prompt wins even over a loaded forecast while the city is being edited,
// and a forecast wins over an error, so a failed refresh does not take it away. Loading is what
// remains, including the time before the first fetch starts.
WeatherTool::State WeatherTool::stateOf(const WeatherStore& store) {
    if (!store.place() || store.editingCity()) return State::cityPrompt;
    if (store.report()) return State::report;
    if (store.error()) return State::error;
    return State::loading;
}

void WeatherTool::showEvent(QShowEvent*) {
    // Coming back to the tool within 30 minutes of a fetch reuses the forecast; without a place
    // the call does nothing.
    store_.refresh(false);
}

void WeatherTool::submitCity() {
    store_.search(city_);
}

void WeatherTool::rebuild() {
    const State next = stateOf(store_);
    // The report view follows the store by itself. Building it again would cut off the rolling
    // temperature and replay the symbol and the bars on each change.
    if (body_ && next == state_ && next == State::report) {
        body_->update();
        return;
    }
    // A state that stays (the prompt while a search runs) is built again
    // without a second entrance. A control that had the keyboard and goes
    // hands it to its neighbour in the panel's chain (Return in the field
    // stays there); the chain hands a button's keyboard to no field, so
    // "Change city" pressed from the keyboard, which asks for a name to
    // type, gives the field the keyboard itself.
    const bool entering = !body_ || next != state_;
    // Read before the old body is hidden, since hiding a widget that has the keyboard moves the
    // focus elsewhere.
    QWidget* focus = window()->focusWidget();
    const bool keyboardHere = body_ && focus && body_->isAncestorOf(focus);
    state_ = next;
    if (body_) {
        layout()->removeWidget(body_);
        body_->hide();
        // Deferred because this often runs inside a click on one of the body's own buttons, as
        // with "Set" or "Cancel"; deleting at once would destroy the button while its handler is
        // still running. Hiding it first keeps it from showing beside the new body.
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    body_->setAttribute(Qt::WA_TranslucentBackground);
    layout()->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    switch (state_) {
    case State::cityPrompt: {
        const auto& choices = store_.choices();
        column->setSpacing(choices.empty() ? 10 : 6);
        if (entering) Entrance::appear(body_, 0);
        column->addStretch(1);
        // The list of namesakes needs the room the symbol takes.
        if (choices.empty()) {
            auto* icon =
                new WeatherSymbolView("cloud.sun.fill", "partlycloudy_day", 30,
                                      Theme::isMinimal() ? Palette::text() : accent_, accent_, body_);
            icon->setObjectName(QStringLiteral("weatherPromptSymbol"));
            // A prompt rebuilt for a search or an error keeps its symbol still; the motion belongs
            // to the entrance.
            icon->setPlaysOnShow(entering);
            column->addWidget(icon, 0, Qt::AlignHCenter);
        }
        auto* title =
            plainTextLabel(choices.empty() ? QStringLiteral("Which city?") : QStringLiteral("Which one?"),
                           Fonts::system(14, Fonts::Weight::semibold), Palette::text(), body_);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto* rowHost = new QWidget(body_);
        rowHost->setMaximumWidth(340);
        auto* row = new QHBoxLayout(rowHost);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // The text is kept in city_, outside the field, so it survives the field being replaced
        // when a search starts or ends.
        auto* field = new GlassField(
            QStringLiteral("e.g. Istanbul"), city_, [this](const QString& t) { city_ = t; },
            [this] { submitCity(); }, rowHost);
        field->setObjectName(QStringLiteral("cityField"));
        // "Change city" brings back what was typed last: selected, so a
        // new name typed over it replaces it rather than joining it.
        if (entering) field->selectAllForReplacing();
        if (entering && keyboardHere)
            // Once the prompt shows and the chain has placed the keyboard.
            QMetaObject::invokeMethod(
                field,
                [field] {
                    if (field->isVisible() && field->window()->isActiveWindow())
                        field->setFocus(Qt::OtherFocusReason);
                },
                Qt::QueuedConnection);
        row->addWidget(field, 1);
        row->addWidget(new AccentButton(
            QStringLiteral("Set"), std::nullopt, accent_, [this] { submitCity(); }, rowHost));
        // Without a stored place there is nothing to go back to: stateOf() would lead straight to
        // the prompt again.
        if (store_.place())
            row->addWidget(new IconButton(
                "xmark", 10, Palette::text(), QStringLiteral("Cancel"),
                [this] { store_.setEditingCity(false); }, rowHost));
        column->addWidget(rowHost, 0, Qt::AlignHCenter);
        for (auto* button : rowHost->findChildren<Component*>(Qt::FindDirectChildrenOnly))
            if (dynamic_cast<AccentButton*>(button) || dynamic_cast<IconButton*>(button))
                button->setKeyboardReachable(0);
        if (store_.loading()) column->addWidget(new Spinner(body_), 0, Qt::AlignHCenter);
        if (store_.error()) {
            auto* err = plainTextLabel(*store_.error(), Fonts::system(11), QColor(255, 159, 10), body_);
            err->setAlignment(Qt::AlignCenter);
            err->setObjectName(QStringLiteral("cityError"));
            column->addWidget(err);
        }
        QList<QWidget*> namesakes;
        // The index stays in step with the store because a change to the choices is followed by
        // changed(), which builds these buttons anew.
        for (std::size_t i = 0; i < choices.size(); ++i) {
            // Each namesake with its region and country, so the user can
            // tell Victoria in Canada from the Seychelles' capital.
            auto* choice = new ChipButton(
                WeatherStore::choiceText(choices[i]), Symbol("location.fill"), false, accent_,
                [this, i] { store_.choose(i); }, body_);
            choice->setObjectName(QStringLiteral("cityChoice"));
            choice->setKeyboardReachable(0);
            column->addWidget(choice, 0, Qt::AlignHCenter);
            namesakes << choice;
        }
        // Down from the field walks the namesakes, Up comes back; Space or
        // Return picks one, as Tab reaches each too.
        Keyboard::linkArrows(field, namesakes);
        if (choices.empty()) {
            auto* note =
                plainTextLabel(QStringLiteral("Forecast by MET Norway \u00B7 no location access needed"),
                               Fonts::system(10), Palette::tertiary(), body_);
            note->setAlignment(Qt::AlignCenter);
            column->addWidget(note);
        }
        column->addStretch(1);
        break;
    }
    case State::report: {
        auto* report = new ReportView(store_, accent_, body_);
        column->addWidget(report);
        if (entering) Entrance::appear(report, 0);
        break;
    }
    case State::error: {
        // The error has a value here, since stateOf() picks this state only when one is set.
        auto* empty = new EmptyState(
            "exclamationmark.icloud", *store_.error(), QStringLiteral("Check the connection and try again."),
            accent_, QStringLiteral("Try again"), [this] { store_.refresh(true); }, body_);
        if (empty->button()) empty->button()->setKeyboardReachable(0);
        column->addWidget(empty);
        break;
    }
    case State::loading: {
        column->setSpacing(10);
        column->addStretch(1);
        column->addWidget(new Spinner(body_), 0, Qt::AlignCenter);
        // A forecast service that is slow to answer must not trap the user
        // on a spinner: the place can be changed while it thinks.
        if (store_.place()) {
            auto* place = plainTextLabel(QString::fromStdString(store_.place()->name), Fonts::system(11),
                                         Palette::secondary(), body_);
            place->setAlignment(Qt::AlignCenter);
            column->addWidget(place);
        }
        // Opening the prompt does not stop the running request. If its reply arrives while the
        // place is unchanged it is still stored, and "Cancel" then leads to the forecast.
        auto* change = new ChipButton(
            QStringLiteral("Change city"), Symbol("location.fill"), false, accent_,
            [this] { store_.setEditingCity(true); }, body_);
        change->setObjectName(QStringLiteral("changeCity"));
        change->setKeyboardReachable(0);
        column->addWidget(change, 0, Qt::AlignCenter);
        column->addStretch(1);
        break;
    }
    }
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    body_->show();
}

WeatherCard::WeatherCard(WeatherStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&store_, &WeatherStore::changed, this, [this] {
        describe();
        update();
    });
    describe();
}

// Follows paintEvent() in what it says: the temperature and condition once there is a report,
// otherwise whether a city is still needed. The two texts should change together.
void WeatherCard::describe() {
    // What the card shows, for a screen reader.
    QString value;
    if (const auto& r = store_.report())
        value = store_.temperatureText(r->temperature) + QStringLiteral(", ") +
                QString::fromStdString(WeatherReport::conditionName(r->symbol));
    else
        value = store_.place() ? QStringLiteral("Loading\u2026") : QStringLiteral("Pick a city");
    WidgetCard::describe(this, value);
}

void WeatherCard::showEvent(QShowEvent*) {
    describe();
}

void WeatherCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor figureColor = Theme::isMinimal() ? Palette::text() : Theme::accent(ToolID::weather);
    const QFont figure = Fonts::system(26, Fonts::Weight::bold, Fonts::Design::rounded);
    // Without a report a dash stands in for the figure, drawn in the same font and place, so the
    // layout does not jump when the temperature arrives.
    if (!store_.report()) {
        drawText(p, QRectF(0, 0, width(), 32), QStringLiteral("\u2014\u00B0"), figure, figureColor,
                 Qt::AlignLeft | Qt::AlignVCenter);
        drawText(p, QRectF(0, 36, width(), 14),
                 store_.place() ? QStringLiteral("Loading\u2026") : QStringLiteral("Pick a city"),
                 Fonts::system(11), Palette::secondary(), Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    const auto& r = *store_.report();
    // The texts stop 36 short of the right edge, which leaves 32 for the symbol and a gap of 4.
    drawText(p, QRectF(0, 0, width() - 36, 32), store_.temperatureText(r.temperature), figure, figureColor,
             Qt::AlignLeft | Qt::AlignVCenter);
    drawText(p, QRectF(0, 35, width() - 36, 14),
             QString::fromStdString(WeatherReport::conditionName(r.symbol)), Fonts::system(11),
             Palette::secondary(), Qt::AlignLeft | Qt::AlignVCenter);
    Icons::draw(p, weatherSymbol(r.symbol), QRectF(width() - 32, 0, 32, 30), 24,
                Theme::isMinimal() ? Palette::text() : Theme::accent(ToolID::weather));
}

} // namespace Quorvel
