#pragma once
// The Calendar tool: the month card (name and year, previous / Today /
// next, weekday headings, day cells with up to three event dots) beside the
// day card (the selected day, its event count and its events). Without the
// user's consent, or without a calendar service, a panel says so instead.
// The displayed month belongs to the store; the selected day starts on
// today each time the tool is built.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Calendar/MonthGrid.h"

#include <QPointF>
#include <QWidget>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace Quorvel {

class BigNumber;
class CalendarEventRow;
class Component;
class StateHero;
struct StateHeroContent;

class CalendarTool : public QWidget {
public:
    CalendarTool(PortedEventStore& store, std::optional<QuorvelKit::Date> selected = std::nullopt,
                 QWidget* parent = nullptr);
    ~CalendarTool() override;

    // The panel shown for an access state other than granted.
    static StateHeroContent heroContent(PortedEventStore::Access access, QColor accent,
                                        std::function<void()> allow);

    QuorvelKit::Date selected() const { return selected_; }
    int direction() const { return direction_; }
    void select(QuorvelKit::Date day);
    void shiftMonth(int months);
    void goToToday();
    bool isShowingToday() const;

    StateHero* hero() const { return hero_; }
    QWidget* monthCard() const { return month_; }
    QWidget* dayCard() const { return day_; }
    // Texts and parts of the two cards, as drawn.
    QString monthTitle() const;
    QString dayHeading() const;
    QString dayTitle() const;
    QString countWord() const;
    std::vector<CalendarEventRow*> rows() const;
    bool showsEmptyDay() const;
    QString emptyMessage() const;
    Component* previousButton() const { return previous_; }
    Component* todayButton() const { return today_; }
    Component* nextButton() const { return next_; }
    std::vector<QuorvelKit::MonthGrid::Cell> cells() const;
    QRectF cellRect(int index) const; // in the month card
    // Colours of the dots under the day starting at `day`.
    std::vector<QColor> dotsFor(QuorvelKit::Date day) const;
    bool todayLabelIsDim() const { return isShowingToday(); }
    // Motion as drawn now: the month grid's push, the selection ring and
    // the day card's body.
    bool isPushingMonth() const;
    // How many times today's neon glow in the month was blurred (for tests).
    int todayGlowRenders() const;
    int pushDirection() const; // 1 from the trailing edge, -1 from the leading edge
    double pushProgress() const;
    std::optional<QPointF> drawnRing() const; // in the month card
    bool isSlidingRing() const;
    double dayBodyOpacity() const;
    double dayBodyOffset() const;
    QScrollArea* dayScroll() const { return list_; }

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend class CalendarMonthCard;
    friend class CalendarDayCard;
    void rebuild();
    void refreshDay();
    void layoutCards();

    PortedEventStore& store_;
    QuorvelKit::Calendar calendar_;
    QColor accent_;
    QuorvelKit::Date selected_;
    int direction_ = 1;
    StateHero* hero_ = nullptr;
    QWidget* month_ = nullptr;
    QWidget* day_ = nullptr;
    Component* previous_ = nullptr;
    Component* today_ = nullptr;
    Component* next_ = nullptr;
    BigNumber* count_ = nullptr;
    QScrollArea* list_ = nullptr; // the day's list, scrolling
    QWidget* listHost_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::vector<CalendarEventRow*> rows_;
    std::map<double, std::vector<QuorvelKit::Rgb>> dots_;
    WorkHandle minuteTick_;
    std::optional<PortedEventStore::Access> builtFor_;
};

} // namespace Quorvel
