/*
 * Pins the text made from alerts: the key that tells one NotchAlert from another, and the titles
 * for sales and issues. The expected strings are exact, so a change in date format, separator or
 * currency sign fails here.
 */
#include "Quorvel/Features/Alerts/NotchAlert.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using Quorvel::AlertText;
using Quorvel::IssueAlert;
using Quorvel::NotchAlert;

TEST(NotchAlert, KeysNameTheAlertAndItsSerial) {
    const Date at = Date::fromReference(781'000'000.5);
    AgentEvent event;
    event.date = at;
    EXPECT_EQ((NotchAlert{event, 1}).key(), "781000000.5#1");
    // Two alerts of one instant still differ.
    EXPECT_NE((NotchAlert{event, 1}).key(), (NotchAlert{event, 2}).key());
    // The key carries provider, window, kind and date, but not the 96: the percentage plays no
    // part in telling limit alerts apart.
    const LimitAlert limit{AIProvider::codex, AILimitWindow::Kind::week,    LimitAlertKind::critical, 96,
                           std::nullopt,      Date::fromReference(86400.25)};
    EXPECT_EQ((NotchAlert{limit, 7}).key(), "limit|codex|week|critical|86400.25#7");
    const SalesIssue issue("re_1", "dodo", SalesIssue::Kind::refund, 999, "EUR", at);
    // The key takes the IssueAlert's own date, 5, and not the 781000000.5 of the issue inside it.
    EXPECT_EQ((NotchAlert{IssueAlert{issue, Date::fromReference(5)}, 3}).key(), "5#3");
}

TEST(AlertText, SaleAndIssueTitles) {
    SaleEvent one{"stripe", 1200, "USD", 1, 1200, 5000, Date{}};
    EXPECT_EQ(AlertText::saleTitle(one), "New sale \u00B7 $12.00");
    // Amounts are in cents. With three sales the title shows their total, 4000 as $40.00, not the
    // 1200 of the single sale.
    SaleEvent three{"dodo", 1200, "USD", 3, 4000, 5000, Date{}};
    EXPECT_EQ(AlertText::saleTitle(three), "3 new sales \u00B7 $40.00");
    // The minus is the typographic U+2212, not a hyphen, and stands before the currency sign.
    EXPECT_EQ(AlertText::issueTitle(SalesIssue("d", "dodo", SalesIssue::Kind::dispute, 1999, "EUR", Date{})),
              "Dispute opened \u00B7 \u2212\u20AC19.99");
    EXPECT_EQ(AlertText::issueTitle(SalesIssue("r", "stripe", SalesIssue::Kind::refund, 999, "USD", Date{})),
              "Refund \u00B7 \u2212$9.99");
}
