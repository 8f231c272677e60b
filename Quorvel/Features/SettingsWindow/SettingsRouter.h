#pragma once
// The page the settings window shows, the sidebar's search text and the
// direction of the last page change. One per process; it outlives the
// window.
#include "QuorvelKit/SettingsWindow/SettingsTab.h"

#include <QObject>
#include <QString>

namespace Quorvel {

class SettingsRouter : public QObject {
    Q_OBJECT
public:
    explicit SettingsRouter(QObject* parent = nullptr) : QObject(parent) {}

    QuorvelKit::SettingsTab tab() const { return tab_; }
    // Selects a page. Halvo is never shown: the request lands on General.
    void setTab(QuorvelKit::SettingsTab tab);
    const QString& search() const { return search_; }
    void setSearch(const QString& search);
    bool forward() const { return forward_; }
    // The search, trimmed, is not empty.
    bool isSearching() const;
    // Back to the first page with no search (tests).
    void reset();

Q_SIGNALS:
    void tabChanged(QuorvelKit::SettingsTab tab, bool forward);
    void searchChanged(const QString& search);

private:
    QuorvelKit::SettingsTab tab_ = QuorvelKit::SettingsTab::general;
    QString search_;
    bool forward_ = true;
};

} // namespace Quorvel
