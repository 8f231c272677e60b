#pragma once
// The frame of every settings page: a scroll view whose column (at most
// 720 points wide, centred) holds the page's dark hero and its sections.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"
#include "QuorvelKit/SettingsWindow/SettingsTab.h"

#include <QPointer>
#include <QScrollArea>
#include <vector>
#include <optional>

class QVBoxLayout;

namespace Quorvel {

struct SettingsHeroChip {
    QString text; // always drawn upper-cased
    bool live = false;
    friend bool operator==(const SettingsHeroChip&, const SettingsHeroChip&) = default;
};

class SettingsHero : public QWidget {
    Q_OBJECT
public:
    SettingsHero(QuorvelKit::SettingsTab tab, std::optional<SettingsHeroChip> chip,
                 QWidget* parent = nullptr);
    void setChip(std::optional<SettingsHeroChip> chip);
    std::optional<SettingsHeroChip> chip() const { return chip_; }
    // Seconds since the entrance started (large once settled).
    double elapsed() const { return clock_.value(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {300, 132}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    double textWidth(int width) const;
    QuorvelKit::SettingsTab tab_;
    std::optional<SettingsHeroChip> chip_;
    bool started_ = false;
    bool rippleOnStart_ = false;
    TimedValue clock_;
};

class SettingsPage : public QScrollArea {
    Q_OBJECT
public:
    SettingsPage(QuorvelKit::SettingsTab tab, std::optional<SettingsHeroChip> chip = std::nullopt,
                 QWidget* parent = nullptr);
    QuorvelKit::SettingsTab tab() const { return tab_; }
    SettingsHero* hero() const { return hero_; }
    void addSection(QWidget* section);
    void addWidget(QWidget* widget);
    void setChip(std::optional<SettingsHeroChip> chip) { hero_->setChip(std::move(chip)); }
    // Hides sections and highlights rows for a search.
    virtual void applySearch(const SettingsSearch& search);
    const SettingsSearch& search() const { return search_; }
    // Spacing follows the items that a page shows or hides itself.
    void syncGaps();
    // Scrolls so that the section titled `title` starts at the top of the
    // page's view (as far as the page scrolls), now or as soon as the page
    // is shown. The keyboard stays where it is.
    void reveal(const QString& title);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QuorvelKit::SettingsTab tab_;
    QWidget* column_;
    QVBoxLayout* layout_;
    SettingsHero* hero_;
    SettingsSearch search_;
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> gaps_;
    QString revealing_; // a section to scroll to once the page is shown
    void revealNow();
};

} // namespace Quorvel
