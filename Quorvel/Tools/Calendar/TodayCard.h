#pragma once
// Home's Today card: the next two events that are still to end today, with
// a join button beside a call inside its join time; "Calendar is off"
// without access, and "No calendar service" when access is allowed but the
// desktop's calendar service does not answer.
#include "Quorvel/Platform/PortedEventStore.h"

#include <QWidget>

namespace Quorvel {

class BigNumber;
class JoinButton;

class TodayCard : public QWidget {
public:
    TodayCard(PortedEventStore& store, QWidget* parent = nullptr);

    // Today's loaded events that end after `now`, by start, at most two.
    static std::vector<PortedEventStore::Event> upcoming(const std::vector<PortedEventStore::Event>& today,
                                                         QuorvelKit::Date now);
    const std::vector<PortedEventStore::Event>& shown() const { return shown_; }
    // The headline drawn without events to show ("Calendar is off"), empty
    // while access is granted.
    QString heading() const { return heading_; }
    QString caption() const { return caption_; }
    std::vector<JoinButton*> joinButtons() const { return joins_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    PortedEventStore& store_;
    std::vector<PortedEventStore::Event> shown_;
    QString heading_;
    QString caption_;
    BigNumber* zero_;
    std::vector<JoinButton*> joins_;
};

} // namespace Quorvel
