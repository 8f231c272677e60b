#pragma once
// One payment provider's section of the Revenue page: whether its key is
// in the keyring, a masked field to save or replace it, a connection test
// against the provider and the removal, with the outcome of the last
// action on one status line.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"
#include "QuorvelKit/Revenue/RevenueProvider.h"
#include "QuorvelKit/Revenue/SalesEntry.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QLineEdit;
class QPushButton;

namespace Quorvel {

class ArmedAction;
class SalesModel;
class Spinner;

// The outcome of an action: a check mark in green or a warning in orange,
// then the text (plain, at most two lines).
class RevenueStatusLine : public QWidget {
    Q_OBJECT
public:
    // `trailing`: the line keeps to the right edge of the room it gets.
    explicit RevenueStatusLine(bool trailing = false, QWidget* parent = nullptr);
    // A new text fades in sliding 6 points into place over 0.2 s (ease
    // out); none fades the last one out the same way, then hides the line.
    void set(const std::optional<QString>& text, bool ok);
    std::optional<QString> text() const { return text_; }
    bool ok() const { return ok_; }
    // How far the line is in: 0 gone, 1 in place.
    double shown() const { return appear_.value(); }
    bool leaving() const { return leaving_; }

    static constexpr double kSeconds = 0.2;
    static constexpr double kSlide = 6;

Q_SIGNALS:
    // The line went out of sight (its fade ended, or it hid at once).
    void gone();

private:
    void place();
    void leave();
    void hideNow();
    std::optional<QString> text_;
    bool ok_ = true;
    bool trailing_;
    QLabel* icon_;
    SettingsLabel* label_;
    QGraphicsOpacityEffect* fade_;
    // 0 → 1 as a new line fades in and slides 6 points into place; back to
    // 0 as it leaves.
    TimedValue appear_{1};
    bool leaving_ = false;
};

class RevenueKeySection : public SettingsSection {
    Q_OBJECT
public:
    using Provider = QuorvelKit::SalesProvider;

    // `changed` runs after every save attempt and every removal.
    RevenueKeySection(Provider provider, SalesModel& model, QStringList terms, std::function<void()> changed,
                      QWidget* parent = nullptr);

    // "Stripe", "Dodo Payments".
    static QString displayName(Provider provider);
    // The footer, markdown (the Stripe one ends in a link).
    static QString helpText(Provider provider);
    // The status line for a typed key holding a line break or another
    // control character: such a key is neither saved nor tested.
    static QString unusableKeyText();
    // A key already in the keyring that could never be sent (stored by an
    // older version or another program): the page says so when it opens.
    static QString unusableSavedKeyText();
    // "Works. Today: " and the totals, or "no sales yet".
    static QString worksText(const QuorvelKit::CurrencyTotals& totals);

    void loadSaved();
    // Return in the key field.
    void submit();
    void save();
    void test();
    void remove();

    Provider provider() const { return provider_; }
    bool saved() const { return saved_; }
    bool testing() const { return testing_; }
    std::optional<QString> status() const { return status_; }
    bool statusOK() const { return statusOK_; }
    QString badgeText() const;
    SettingsStatusBadge* badge() const { return badge_; }
    // A change of `saved` moves the badge on this spring.
    static constexpr QuorvelKit::Spring kBadgeSpring{0.36, 0.82, 0};
    QLineEdit* keyField() const { return field_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* testButton() const { return testButton_; }
    QPushButton* removeButton() const { return removeButton_; }
    // "Remove key" asks first: the first press arms it ("Remove key?"), a
    // second press within three seconds removes.
    ArmedAction& removeArm() const { return *removeArm_; }
    Spinner* spinner() const { return spinner_; }
    RevenueStatusLine* statusLine() const { return line_; }

Q_SIGNALS:
    // A connection test ended (shown or dropped as outdated).
    void testEnded();
    // The footer's link was clicked.
    void linkOpened(const QUrl& url);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString trimmedDraft() const;
    void setStatus(std::optional<QString> text, bool ok);
    void finishTest(int generation, const QuorvelKit::CurrencyTotals& totals,
                    const std::optional<QString>& failure);
    void sync();
    // A control about to be disabled while it has the keyboard would pass
    // it on to the next control in the window, which may be "Remove key" or
    // another provider's key field: the keyboard waits on the action row
    // instead and comes back when the control can take it again.
    void holdFocusOff(QWidget* control, bool enabledNext);
    void giveFocusBack();

    Provider provider_;
    SalesModel& model_;
    std::function<void()> changed_;
    bool saved_ = false;
    std::optional<QString> status_;
    bool statusOK_ = true;
    bool testing_ = false;
    // Moves on whenever the key a test would use changes (typed, saved or
    // removed): an answer for an older key is not shown.
    int generation_ = 0;
    // The keyring was read once: later changes of `saved` spring.
    bool badgeSettled_ = false;

    SettingsStatusBadge* badge_;
    QLineEdit* field_;
    QPushButton* saveButton_;
    QPushButton* testButton_;
    Spinner* spinner_;
    QPushButton* removeButton_;
    ArmedAction* removeArm_;
    QWidget* actions_;
    RevenueStatusLine* line_;
};

} // namespace Quorvel
