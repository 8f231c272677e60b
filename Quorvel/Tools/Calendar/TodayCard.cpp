/*
 * Works out and draws a small card about today's calendar: up to two event rows, a zero with a
 * caption, or a headline with a caption when the calendar cannot be used. refresh() picks one of
 * these and stores it in shown_, heading_ and caption_; paintEvent() only draws that stored state.
 * The zero and the join buttons are child widgets, placed by resizeEvent(). joins_ runs parallel
 * to shown_, with null for a row without a button, so the two must change together.
 */
#include "Quorvel/Tools/Calendar/TodayCard.h"
#include "Quorvel/Design/Widgets/Retire.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Tools/Calendar/CalendarEventRow.h"
#include "QuorvelKit/Calendar/MeetingLink.h"

#include <QPainter>
#include <algorithm>

namespace Quorvel {

using QuorvelKit::Date;

TodayCard::TodayCard(PortedEventStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("TodayCard"));
    // Must exist before the first refresh(), which hides or shows it and sets its geometry.
    zero_ = new BigNumber(QStringLiteral("0"), ToolID::calendar, 22, std::nullopt, this);
    // The card keeps a reference, so the store has to outlive it. With the card as context, both
    // connections end when it is destroyed.
    connect(&store_, &PortedEventStore::accessChanged, this, [this] { refresh(); });
    connect(&store_, &PortedEventStore::eventsChanged, this, [this] { refresh(); });
    refresh();
}

std::vector<PortedEventStore::Event> TodayCard::upcoming(const std::vector<PortedEventStore::Event>& today,
                                                         Date now) {
    std::vector<PortedEventStore::Event> out;
    // An event ending exactly at now is left out; one already under way stays.
    for (const auto& e : today)
        if (e.end > now) out.push_back(e);
    // Sorting comes before the cut: starts of 15:00, 9:00 and 11:00 must leave 9:00 and 11:00.
    // Events with equal starts keep their incoming order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    if (out.size() > 2) out.resize(2);
    return out;
}

void TodayCard::refresh() {
    // One reading of the clock serves the whole pass, so the event filter and the join buttons
    // agree on the time.
    const Date now = Clock::shared().now();
    for (auto* j : joins_)
        retire(j);
    joins_.clear();
    shown_.clear();
    heading_.clear();
    // Tested before the general "not granted" case, which would otherwise catch this state too.
    if (store_.calendarAccess() == PortedEventStore::Access::unavailable) {
        // Access is allowed: asking the user to allow it would send them
        // in a circle. What is missing is the service.
        heading_ = QStringLiteral("No calendar service");
        caption_ = QStringLiteral("Check Evolution Data Server.");
        zero_->hide();
    } else if (store_.calendarAccess() != PortedEventStore::Access::granted) {
        heading_ = QStringLiteral("Calendar is off");
        caption_ = QStringLiteral("Open to allow access.");
        zero_->hide();
    } else {
        shown_ = upcoming(store_.eventsToday(now), now);
        caption_ = shown_.empty() ? QStringLiteral("No more events today") : QString();
        zero_->setVisible(shown_.empty());
        const QColor accent = Theme::accent(ToolID::calendar);
        for (const auto& e : shown_) {
            if (e.link && !e.allDay && QuorvelKit::MeetingLink::isJoinTime(e.start, e.end, now, 600)) {
                auto* join =
                    new JoinButton(QString::fromStdString(*e.link), e.start, e.end, now, accent, this);
                // A child added to a parent that is already visible stays hidden until shown.
                join->show();
                joins_.push_back(join);
            } else {
                // Holds the row's place, so that joins_[i] still belongs to shown_[i].
                joins_.push_back(nullptr);
            }
        }
    }
    QStringList titles;
    for (const auto& e : shown_)
        titles << QString::fromStdString(e.title);
    setAccessibleName(QStringLiteral("Today"));
    setAccessibleDescription(
        titles.isEmpty() ? (heading_.isEmpty() ? caption_ : heading_ + QStringLiteral(". ") + caption_)
                         : titles.join(QStringLiteral(", ")));
    // New buttons have no position yet and no resize may follow, so the layout runs by hand. The
    // null is why resizeEvent() must not read its argument.
    resizeEvent(nullptr);
    update();
}

// Reads the clock again, so events that ended while the card was hidden drop out.
void TodayCard::showEvent(QShowEvent*) {
    refresh();
}

void TodayCard::resizeEvent(QResizeEvent*) {
    zero_->setGeometry(0, 0, width(), zero_->sizeHint().height());
    // Rows are 26 high with a gap of 6, so buttons sit at y 2 and 34. The step must match the one
    // in paintEvent().
    for (size_t i = 0; i < joins_.size(); ++i)
        if (joins_[i]) joins_[i]->move(width() - joins_[i]->width(), int(i * (26 + 6) + 2));
}

void TodayCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A heading is set only without usable access, and shown_ is empty then.
    if (!heading_.isEmpty()) {
        const QFont head = Fonts::system(13, Fonts::Weight::semibold);
        const QFontMetricsF hm(head);
        p.setFont(head);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, width(), hm.height()), Qt::AlignLeft | Qt::AlignVCenter, heading_);
        p.setFont(Fonts::system(11));
        p.setPen(Palette::secondary());
        p.drawText(QRectF(0, hm.height() + 6, width(), 16), Qt::AlignLeft | Qt::AlignVCenter, caption_);
        return;
    }
    if (shown_.empty()) {
        p.setFont(Fonts::system(11));
        p.setPen(Palette::secondary());
        p.drawText(QRectF(0, zero_->sizeHint().height() + 6, width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                   caption_);
        return;
    }
    const auto& cal = userCalendar();
    for (size_t i = 0; i < shown_.size(); ++i) {
        const auto& e = shown_[i];
        const double y = i * (26 + 6);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::fromRgb(e.color));
        p.drawRoundedRect(QRectF(0, y, 3, 26), 1.5, 1.5);
        // The text stops 4 short of the button: on a card 300 wide with a button of 60, right is
        // 236 and the title gets 226.
        const double right = joins_[i] ? width() - joins_[i]->width() - 4 : width();
        const QFont title = Fonts::system(12, Fonts::Weight::semibold);
        const QFontMetricsF tm(title);
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QRectF(10, y, right - 10, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tm.elidedText(QString::fromStdString(e.title), Qt::ElideRight, right - 10));
        p.setFont(Fonts::system(10));
        p.setPen(Theme::white(0.6));
        p.drawText(QRectF(10, y + tm.height() + 1, right - 10, 12), Qt::AlignLeft | Qt::AlignVCenter,
                   e.allDay ? QStringLiteral("All day")
                            : QString::fromStdString(cal.formatShortTime(e.start)));
    }
}

} // namespace Quorvel
