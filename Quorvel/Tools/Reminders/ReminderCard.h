#pragma once
// One open reminder in the Reminders grid: a card that is one big button,
// a round check box, the title, and a line with the due label and the list.
// Open, overdue (tinted red) or done (ticked and struck through while the
// tick-off is pending). The tool decides every flag and text.
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Platform/PortedEventStore.h"

#include <optional>

namespace Quorvel {

class ReminderCard : public Component {
public:
    ReminderCard(PortedEventStore::Reminder reminder, bool done, bool overdue, std::optional<QString> due,
                 QColor accent, std::function<void()> action, QWidget* parent = nullptr);
    void setDone(bool done);
    bool isDone() const { return done_; }
    bool isOverdue() const { return overdue_; }
    std::optional<QString> due() const { return due_; }
    const PortedEventStore::Reminder& reminder() const { return reminder_; }

    QColor fillColor() const;
    QColor edgeColor() const;
    double checkScale() const;

    static constexpr double kMinHeight = 54;
    QSize sizeHint() const override { return QSize(200, int(kMinHeight)); }

protected:
    void paint(QPainter& painter) override;

private:
    PortedEventStore::Reminder reminder_;
    bool done_;
    bool overdue_;
    std::optional<QString> due_;
    QColor accent_;
    SpringValue doneAmount_;
    NeonGlow glow_;
};

} // namespace Quorvel
