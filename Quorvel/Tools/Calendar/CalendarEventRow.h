#pragma once
// One line of the Calendar tool's day list (times, the calendar's colour
// bar, title, a time description with the call service, then a join button
// or a "NOW" badge), and the join button itself: a small video glyph while
// the call is far off, a filled "Join" capsule from ten minutes before the
// start until the end.
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Platform/PortedEventStore.h"

#include <QColor>
#include <QWidget>

namespace Quorvel {

class JoinButton : public Component {
public:
    JoinButton(QString link, QuorvelKit::Date start, QuorvelKit::Date end, QuorvelKit::Date now,
               QColor accent, QWidget* parent = nullptr);
    bool showsCapsule() const { return capsule_; }
    QString service() const { return service_; }
    QString link() const { return link_; }
    // Opens an http(s) link with the desktop; anything else is ignored.
    static bool open(const QString& link);
    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    QString link_;
    QString service_;
    bool capsule_;
    QColor accent_;
};

class CalendarEventRow : public QWidget {
public:
    CalendarEventRow(const PortedEventStore::Event& event, QuorvelKit::Date now, QColor accent,
                     QWidget* parent = nullptr);
    void setNow(QuorvelKit::Date now);

    // Current: timed, started at or before now and ending after it.
    static bool isCurrent(const PortedEventStore::Event& event, QuorvelKit::Date now);
    QString detail() const;
    bool showsNowBadge() const;
    JoinButton* joinButton() const { return join_; }
    const PortedEventStore::Event& event() const { return event_; }

    QSize sizeHint() const override { return QSize(240, 44); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    PortedEventStore::Event event_;
    QuorvelKit::Date now_;
    QColor accent_;
    JoinButton* join_ = nullptr;
};

} // namespace Quorvel
