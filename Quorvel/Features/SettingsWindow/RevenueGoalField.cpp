/*
 * Turns typed text into a monthly goal and keeps the field and the user defaults in step. Text
 * goes through judge, which yields a verdict; commit stores the amount of an accepted one and
 * emits the refusal line, empty on success. Display does the reverse for showing a stored goal,
 * and commit also compares against it to tell an untouched field from an edited one.
 */
#include "Quorvel/Features/SettingsWindow/RevenueGoalField.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

#include <cmath>
#include <limits>

namespace Quorvel {

RevenueGoalField::Verdict RevenueGoalField::judge(const QString& text, const QLocale& locale,
                                                  const std::string& currency) {
    using Kind = Verdict::Kind;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {Kind::none, 0};
    bool ok = false;
    double value = locale.toDouble(trimmed, &ok);
    // The user's locale wins when both readings work: under German rules "1.500" is 1500, not 1.5.
    if (!ok) value = QLocale::c().toDouble(trimmed, &ok); // "1500.5" typed in any locale
    if (!ok) return {Kind::unreadable, 0};
    if (!std::isfinite(value) || value < 0) return {Kind::notPositive, 0};
    if (value == 0) return {Kind::none, 0};
    // Goals become signed 64-bit minor units; doubles stay exact up to 2^53.
    const double minor = value * std::pow(10.0, QuorvelKit::SalesTotals::minorDigits(currency));
    // Checked in minor units, so the limit depends on the currency: with two minor digits, 1500.5
    // counts as 150050. Exactly 2^53 still passes.
    if (!std::isfinite(minor) || minor > 9007199254740992.0) return {Kind::tooLarge, 0};
    return {Kind::goal, value};
}

QString RevenueGoalField::refusal(const Verdict& verdict) {
    using Kind = Verdict::Kind;
    switch (verdict.kind) {
    case Kind::goal:
    case Kind::none:
        return {};
    case Kind::unreadable:
        return QStringLiteral("The goal must be a number. Leave the field empty for no goal.");
    case Kind::notPositive:
        return QStringLiteral("The goal must be a positive amount.");
    case Kind::tooLarge:
        return QStringLiteral("That goal is too large.");
    }
    return {};
}

QString RevenueGoalField::display(double goal, const QLocale& locale) {
    // A stored NaN or infinity shows as 0.
    if (!std::isfinite(goal)) goal = 0;
    return locale.toString(std::round(goal), 'f', 0);
}

RevenueGoalField::RevenueGoalField(UserDefaults& defaults, QWidget* parent)
    : QLineEdit(parent), defaults_(defaults) {
    setPlaceholderText(QStringLiteral("None"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFixedWidth(110);
    setFont(Fonts::system(12.5));
    setAccessibleName(QStringLiteral("Monthly goal"));
    reload();
    connect(this, &QLineEdit::editingFinished, this, &RevenueGoalField::commit);
}

void RevenueGoalField::reload() {
    setText(display(defaults_.doubleValue(QString::fromLatin1(kKey)).value_or(0), QLocale()));
}

void RevenueGoalField::commit() {
    // The stored goal as shown, untouched: showing it rounds a fraction,
    // and reading the rounded text back would store the rounding.
    const double stored = defaults_.doubleValue(QString::fromLatin1(kKey)).value_or(0);
    // The empty signal also clears a refusal left from an earlier attempt.
    if (text() == display(stored, QLocale())) {
        Q_EMIT judged(QString());
        return;
    }
    const Verdict verdict = judge(text(), QLocale(), currency_);
    // Clearing the field counts as stored too, so 0 overwrites the old goal. A refused entry
    // leaves the stored goal alone and its text in the field to be corrected.
    if (verdict.stored()) {
        defaults_.set(QString::fromLatin1(kKey), verdict.amount);
        // What was typed stays as typed ("1500.7", not "1,501").
        if (text().trimmed().isEmpty() || verdict.kind == Verdict::Kind::none) reload();
    }
    Q_EMIT judged(refusal(verdict));
}

} // namespace Quorvel
