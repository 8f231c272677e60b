#pragma once
// The settings window's content: the sidebar, a hairline and the page area,
// which builds the current page afresh on every page change, slides it in
// the direction of the change and hands it the search.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Features/SettingsWindow/SettingsServices.h"
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"
#include "QuorvelKit/SettingsWindow/SettingsTab.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace Quorvel {

class SettingsPage;
class SettingsRouter;
class SettingsSidebar;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(SettingsRouter& router, SettingsServices services, QWidget* parent = nullptr);
    SettingsSidebar* sidebar() const { return sidebar_; }
    SettingsPage* page() const;
    SettingsSearch currentSearch() const;
    // Scrolls the page to the section titled `title` (see SettingsPage::reveal).
    void revealSection(const QString& title);
    // Whether a page change is still moving.
    bool transitioning() const { return slide_.isAnimating(); }
    // The window's keyboard: the search field, the list of pages, then the
    // page's controls in reading order, and round again. A page that comes
    // in while the keyboard was on the page before leaves it on the page's
    // row in the list.
    KeyboardChain& keyboardChain() { return chain_; }
    // Puts the keyboard on the shown page's row in the list of pages: where
    // the window starts, so that a show never puts the cursor in the search
    // field (Ctrl+F does).
    void focusShownPage();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showPage(bool animated);
    void applySearch();
    void layoutPage();
    SettingsRouter& router_;
    SettingsServices services_;
    SettingsSidebar* sidebar_;
    QWidget* area_;
    QPointer<SettingsPage> page_;
    QPixmap leaving_;
    double offset_ = 0; // the insertion offset of the change in progress
    TimedValue slide_;  // 0 → 1 over a page change
    SpringValue spring_;
    class LeavingPageOverlay* overlay_;
    KeyboardChain chain_;
    friend class LeavingPageOverlay;
};

} // namespace Quorvel
