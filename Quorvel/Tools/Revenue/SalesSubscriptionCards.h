#pragma once
// The Subscriptions range of the Revenue tool: the main card with MRR, its
// change this month, ARR, the subscription counts, churn and the MRR line
// of the last 90 days; the side column's plans card (the three plans with
// the most MRR and a bar of their shares) and changes card (the latest new
// and cancelled subscriptions).
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Revenue/Subscriptions.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace Quorvel {

class SalesSubscriptionsCard : public QWidget {
public:
    // `header` (the tool's range row) becomes the card's first row.
    SalesSubscriptionsCard(const QuorvelKit::SubscriptionSummary& summary, QWidget* header, QColor accent,
                           QWidget* parent = nullptr);

    struct Stat {
        QString label;
        QString value;
        QColor color;
    };
    // Active, New, Cancelled, Churn and, with trials, Trials.
    static std::vector<Stat> stats(const QuorvelKit::SubscriptionSummary& summary);
    static QString mrrText(const QuorvelKit::SubscriptionSummary& summary);
    static QString arrText(const QuorvelKit::SubscriptionSummary& summary);
    // The change of MRR since the month's start, when it started above 0.
    static std::optional<double> growth(const QuorvelKit::SubscriptionSummary& summary);
};

class SalesPlansCard : public QWidget {
public:
    explicit SalesPlansCard(const QuorvelKit::SubscriptionSummary& summary, QWidget* parent = nullptr);
    // The widths of the share bar's capsules for the listed plans in a bar
    // `width` points wide.
    static std::vector<double> shareWidths(const std::vector<QuorvelKit::SubscriptionSummary::Plan>& plans,
                                           double width);
    static constexpr int kListed = 3;
};

class SalesChangesCard : public QWidget {
public:
    SalesChangesCard(const QuorvelKit::SubscriptionSummary& summary, QuorvelKit::Date now,
                     QWidget* parent = nullptr);
    struct Row {
        bool isNew = true;
        QString kind;
        QString amount;
        QString time;
        QString provider;
    };
    static std::vector<Row> rows(const QuorvelKit::SubscriptionSummary& summary, QuorvelKit::Date now,
                                 const QuorvelKit::Calendar& calendar);
    static constexpr int kListed = 4;
};

} // namespace Quorvel
