#pragma once
// The settings window's left column: the search field, the application's
// identity row, the pages in their groups (narrowed by the search) and a
// note when nothing matches.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "QuorvelKit/SettingsWindow/SettingsTab.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRectF>
#include <QWidget>

class QVBoxLayout;
class QToolButton;

namespace Quorvel {

class SettingsRouter;
class SettingsLabel;

class SettingsSidebarItem : public QAbstractButton {
    Q_OBJECT
public:
    SettingsSidebarItem(QuorvelKit::SettingsTab tab, QWidget* parent = nullptr);
    QuorvelKit::SettingsTab tab() const { return tab_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override { return {212, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void nextCheckState() override {}

private:
    QuorvelKit::SettingsTab tab_;
    bool selected_ = false;
    bool hover_ = false;
    SpringValue nudge_;
};

class SelectionHighlight;

class SettingsSidebar : public QWidget {
    Q_OBJECT
public:
    SettingsSidebar(SettingsRouter& router, const QString& version, QWidget* parent = nullptr);
    QLineEdit* searchField() const { return search_; }
    QList<SettingsSidebarItem*> visibleItems() const;
    QWidget* identityRow() const { return identity_; }
    QWidget* noResults() const { return noResults_; }
    QString noResultsText() const;
    QToolButton* clearButton() const { return clear_; }
    // The keyboard's two stops of the sidebar: the search field with its
    // clear button, and the list of pages.
    QWidget* fieldArea() const { return fieldArea_; }
    QWidget* listArea() const { return listArea_; }
    // The selected row's fill, which slides from row to row: where it is
    // drawn now (in the row list's coordinates) and whether it is moving.
    QRectF selectionRect() const;
    bool selectionMoving() const;
    // Ctrl plus a page's digit selects it while its row is listed.
    void selectByDigit(int digit);
    void focusSearch();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void onSearchChanged();
    SettingsRouter& router_;
    QLineEdit* search_;
    QToolButton* clear_;
    QWidget* field_;
    QWidget* fieldArea_;
    QWidget* listArea_;
    QWidget* identity_;
    QWidget* noResults_;
    SettingsLabel* noResultsLabel_;
    QList<SettingsSidebarItem*> items_;
    QList<QWidget*> groups_;
    SelectionHighlight* highlight_ = nullptr;
};

} // namespace Quorvel
