#pragma once
// The Reminders tool: the open reminders of all task lists as a two-column
// grid under a header that counts the open and overdue ones, names up to
// three lists and offers a refresh. A click ticks a reminder off: the card
// shows done at once and 0.75 s later the task is completed through the
// store; a failure flashes "Couldn't update the reminder" and brings the
// card back. Panels ask for access or say "All done".
#include "Quorvel/Platform/PortedEventStore.h"

#include <QWidget>
#include <set>

namespace Quorvel {

class BigNumber;
class Component;
class LiveStatus;
class ReminderCard;
class StateHero;
struct StateHeroContent;

class RemindersTool : public QWidget {
public:
    static constexpr double kTickOffDelay = 0.75;

    RemindersTool(PortedEventStore& store, LiveStatus& live, QWidget* parent = nullptr);

    static StateHeroContent accessContent(PortedEventStore::Access access, QColor accent,
                                          std::function<void()> allow);

    void tickOff(const PortedEventStore::Reminder& reminder);
    void refresh();

    int openCount() const;
    int overdueCount() const;
    std::vector<std::pair<QString, QColor>> legend() const; // at most three
    std::vector<ReminderCard*> cards() const { return cards_; }
    StateHero* panel() const { return panel_; }
    Component* refreshButton() const { return refreshButton_; }
    int refreshSpins() const { return refreshSpins_; }
    const std::set<std::string>& completing() const { return completing_; }

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    enum class Body { none, access, allDone, list };
    void rebuild();
    void layoutList();

    PortedEventStore& store_;
    LiveStatus& live_;
    QColor accent_;
    std::set<std::string> completing_;
    int refreshSpins_ = 0;
    Body body_ = Body::none;
    std::optional<PortedEventStore::Access> panelAccess_;
    StateHero* panel_ = nullptr;
    QWidget* list_ = nullptr;
    BigNumber* count_ = nullptr;
    Component* refreshButton_ = nullptr;
    QWidget* grid_ = nullptr;
    std::vector<ReminderCard*> cards_;
};

} // namespace Quorvel
