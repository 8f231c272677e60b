#pragma once
// The monthly goal's field on the Revenue page: the stored goal shown as a
// whole number in the user's locale, what is typed read in that locale and
// stored when it is a goal that can be reached at all.
#include <QLineEdit>
#include <QLocale>
#include <QString>

#include <string>

namespace Quorvel {

class UserDefaults;

class RevenueGoalField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr const char* kKey = "sales.goal";

    struct Verdict {
        enum class Kind {
            goal,        // a positive amount: stored
            none,        // empty or 0: no goal, stored as 0
            unreadable,  // not a number in the locale
            notPositive, // negative, or not a finite amount
            tooLarge,    // overflows once counted in the currency's minor units
        };
        Kind kind = Kind::none;
        double amount = 0;
        bool stored() const { return kind == Kind::goal || kind == Kind::none; }
    };
    // What the typed `text` means as a goal in `currency`.
    static Verdict judge(const QString& text, const QLocale& locale, const std::string& currency);
    // The section's line for a refused goal (empty for a stored one).
    static QString refusal(const Verdict& verdict);
    // The stored goal as the field shows it: a whole number with grouping.
    static QString display(double goal, const QLocale& locale);

    explicit RevenueGoalField(UserDefaults& defaults, QWidget* parent = nullptr);
    void setCurrency(const std::string& currency) { currency_ = currency; }
    // Reads what is typed (Return or leaving the field).
    void commit();
    // Shows the stored goal again.
    void reload();

Q_SIGNALS:
    // After every commit: empty when stored, else why it was refused.
    void judged(const QString& refusal);

private:
    UserDefaults& defaults_;
    std::string currency_ = "USD";
};

} // namespace Quorvel
