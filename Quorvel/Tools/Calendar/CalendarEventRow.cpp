/*
 * Draws one calendar event as a row and decides what stands at its trailing edge: a button that
 * opens the call link, a NOW badge, or nothing. The row keeps its own copy of the event and the
 * moment it was last told, and both the constructor and setNow() go through rebuild(), which
 * replaces the button. Painting reads the same state and takes the button's width into account
 * when it sizes the text. Nothing here reads the clock, so a row moves on in time when its owner
 * calls setNow().
 */
#include "Quorvel/Tools/Calendar/CalendarEventRow.h"
#include "Quorvel/Design/Widgets/Retire.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/TextFit.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "QuorvelKit/Calendar/MeetingLink.h"
#include "QuorvelKit/Calendar/MonthGrid.h"

#include <QDesktopServices>
#include <QPainter>
#include <QUrl>

namespace Quorvel {

using QuorvelKit::Date;
using QuorvelKit::MeetingLink;

JoinButton::JoinButton(QString link, Date start, Date end, Date now, QColor accent, QWidget* parent)
    : Component(parent), link_(std::move(link)), accent_(accent) {
    // Reads link_ and not the parameter, which was moved from in the initialiser list.
    service_ = QString::fromStdString(MeetingLink::service(link_.toStdString()));
    // Settled once for the moment given. The button does not turn from glyph to capsule by itself;
    // the row makes a new one for a later time.
    capsule_ = MeetingLink::isJoinTime(start, end, now, MeetingLink::kJoinLead);
    setPressStyle(PressStyle::springy(0.9));
    setToolTip(QStringLiteral("Join on ") + service_);
    setAccessibleName(QStringLiteral("Join on ") + service_);
    setAction([this] { open(link_); });
    // Comes after capsule_ is set, since sizeHint() picks the width from it.
    setFixedSize(sizeHint());
    if (capsule_ && Theme::isNeon()) setGlow(6, [this] { return accent_; });
}

bool JoinButton::open(const QString& link) {
    // Strict mode leaves a malformed address invalid, where the tolerant mode would try to repair
    // it.
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The link is event data, so it must name a host and use a web scheme before the desktop gets
    // it; a file or mailto link stops here. False means either a refused link or a desktop that
    // could not open it.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(url);
}

QSize JoinButton::sizeHint() const {
    if (!capsule_) return QSize(22, 22);
    const QFontMetricsF fm(Fonts::system(10.5, Fonts::Weight::bold));
    // Padding 9, glyph 10, gap 4, the word, padding 9. Rounded up so a fraction does not cut the
    // text: a word 22.4 wide gives 54.4, so 55.
    return QSize(int(std::ceil(9 + 10 + 4 + fm.horizontalAdvance(QStringLiteral("Join")) + 9)), 22);
}

void JoinButton::paint(QPainter& p) {
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    if (!capsule_) {
        p.setBrush(Theme::white(0.08));
        p.drawEllipse(r);
        Icons::draw(p, Symbol("video.fill"), r, 9.5, Theme::white(0.6));
        return;
    }
    p.setBrush(accent_);
    p.drawRoundedRect(r, 11, 11);
    const QColor ink(0, 0, 0, int(255 * 0.85));
    Icons::draw(p, Symbol("video.fill"), QRectF(9, 0, 10, height()), 9, ink);
    p.setFont(Fonts::system(10.5, Fonts::Weight::bold));
    p.setPen(ink);
    // The word starts at 23, the same padding, glyph and gap that sizeHint() adds up, so the two
    // must change together.
    p.drawText(QRectF(9 + 10 + 4, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Join"));
}

CalendarEventRow::CalendarEventRow(const PortedEventStore::Event& event, Date now, QColor accent,
                                   QWidget* parent)
    : QWidget(parent), event_(event), now_(now), accent_(accent) {
    setMinimumHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rebuild();
}

// A later moment can drop the button, give it the capsule shape or change the badge and tint. The
// button is a new object after each call that still needs one, so a pointer from joinButton() must
// not be kept across it.
void CalendarEventRow::setNow(Date now) {
    now_ = now;
    rebuild();
    update();
}

// The start counts and the end does not: with events from 9:00 to 10:00 and from 10:00 to 11:00,
// only the second is current at 10:00.
bool CalendarEventRow::isCurrent(const PortedEventStore::Event& e, Date now) {
    return !e.allDay && e.start <= now && e.end > now;
}

QString CalendarEventRow::detail() const {
    QString text = QString::fromStdString(
        QuorvelKit::EventTime::describe(event_.start, event_.end, event_.allDay, now_, userCalendar()));
    if (event_.link)
        text += QStringLiteral(" \u00B7 ") + QString::fromStdString(MeetingLink::service(*event_.link));
    return text;
}

// Button and badge share one place and the button wins, so a running event with a link has no
// badge. The if / else if in paintEvent() makes the same choice.
bool CalendarEventRow::showsNowBadge() const {
    return !join_ && isCurrent(event_, now_);
}

void CalendarEventRow::rebuild() {
    retire(join_);
    // Cleared at once, because no new button may follow and painting and layout both test this
    // pointer.
    join_ = nullptr;
    if (event_.link && !event_.allDay && event_.end > now_) {
        join_ = new JoinButton(QString::fromStdString(*event_.link), event_.start, event_.end, now_, accent_,
                               this);
        // A child added to a parent that is already on screen stays hidden until it is shown.
        join_->show();
    }
    setAccessibleName(QString::fromStdString(event_.title) + QStringLiteral(", ") + detail());
    // The row's size has not changed, so Qt sends no resize event, yet the new button needs its
    // place. The handler ignores its argument, so null will do.
    resizeEvent(nullptr);
}

void CalendarEventRow::resizeEvent(QResizeEvent*) {
    if (join_) join_->move(width() - 8 - join_->width(), (height() - join_->height()) / 2);
}

void CalendarEventRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool current = isCurrent(event_, now_);
    const QColor colour = Theme::fromRgb(event_.color);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withOpacity(colour, current ? 0.16 : 0.07));
    p.drawRoundedRect(QRectF(rect()), 10, 10);

    const double top = 6, h = height() - 12;
    double x = 8;
    // Time column.
    const QRectF timeCol(x, top, 62, h);
    if (event_.allDay) {
        p.setFont(Fonts::system(10.5, Fonts::Weight::semibold));
        p.setPen(Theme::white(0.6));
        p.drawText(timeCol, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("All day"));
    } else {
        const auto& cal = userCalendar();
        const auto start =
            TextFit::line(Fonts::system(11.5, Fonts::Weight::semibold, Fonts::Design::rounded),
                          QString::fromStdString(cal.formatShortTime(event_.start)), 62, 0.8, true);
        const auto end =
            TextFit::line(Fonts::system(10, Fonts::Weight::regular, Fonts::Design::rounded),
                          QString::fromStdString(cal.formatShortTime(event_.end)), 62, 0.8, true);
        // Measured from the fonts TextFit returned, which may differ from those asked for, so the
        // two lines stack by the heights they are drawn with.
        const QFontMetricsF sm(start.font), em(end.font);
        const double y = timeCol.center().y() - (sm.height() + 1 + em.height()) / 2;
        p.setFont(start.font);
        p.setPen(Qt::white);
        Fonts::drawTabular(p, QRectF(x, y, 62, sm.height()), Qt::AlignRight, start.text);
        p.setFont(end.font);
        p.setPen(Theme::white(0.36));
        Fonts::drawTabular(p, QRectF(x, y + sm.height() + 1, 62, em.height()), Qt::AlignRight, end.text);
    }
    x += 62 + 10;
    // Colour bar.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(x, top, 3.5, h), 1.75, 1.75);
    x += 3.5 + 10;
    // Trailing control.
    double right = width() - 8;
    if (join_) {
        right -= join_->width() + 10;
    } else if (current) {
        const QFont badge = Fonts::system(9, Fonts::Weight::heavy, Fonts::Design::standard, 0.6);
        const QFontMetricsF bm(badge);
        const double bw = bm.horizontalAdvance(QStringLiteral("NOW")) + 12, bh = bm.height() + 6;
        const QRectF pill(right - bw, height() / 2.0 - bh / 2, bw, bh);
        p.setBrush(accent_);
        p.drawRoundedRect(pill, bh / 2, bh / 2);
        p.setFont(badge);
        p.setPen(QColor(0, 0, 0, int(255 * 0.85)));
        p.drawText(pill, Qt::AlignCenter, QStringLiteral("NOW"));
        right -= bw + 10;
    }
    // Text column.
    const double w = std::max(0.0, right - x);
    const QFont titleFont = Fonts::system(12.5, Fonts::Weight::semibold);
    const QFont detailFont = Fonts::system(10.5);
    const QFontMetricsF tm(titleFont), dm(detailFont);
    const double y = height() / 2.0 - (tm.height() + 2 + dm.height()) / 2;
    p.setFont(titleFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(x, y, w, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(QString::fromStdString(event_.title), Qt::ElideRight, w));
    p.setFont(detailFont);
    p.setPen(current ? accent_ : Theme::white(0.6));
    p.drawText(QRectF(x, y + tm.height() + 2, w, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               dm.elidedText(detail(), Qt::ElideRight, w));
}

} // namespace Quorvel
