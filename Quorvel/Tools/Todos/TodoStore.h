#pragma once
// The to-do list: kept in memory in the order items were added and written
// whole to "todos.json" (0600) in the support folder after every change.
// A file that cannot be read is moved aside, never replaced by an empty
// list, and keptNotice() tells the user where it went. Main thread only.
#include "QuorvelKit/Todos/TodoItem.h"

#include <QObject>
#include <QString>

namespace Quorvel {

class LiveStatus;

class TodoStore : public QObject {
    Q_OBJECT
public:
    TodoStore(QString path, LiveStatus* live, QObject* parent = nullptr);
    static QString defaultPath();

    const std::vector<QuorvelKit::TodoItem>& items() const { return items_; }
    int doneCount() const;
    // The items in list order (open starred, open, done starred, done).
    std::vector<QuorvelKit::TodoItem> ordered() const;

    void add(const QString& title);
    void toggleDone(const std::string& id);
    void toggleStar(const std::string& id);
    void remove(const std::string& id);
    void clearDone();

    const QString& path() const { return path_; }
    const QString& movedAsidePath() const { return movedAside_; }
    // What the list shows while it is empty after its file was moved aside
    // ("Couldn't read your to-do list. It was kept as …"); empty otherwise.
    QString keptNotice() const;
    bool lastSaveFailed() const { return lastSaveFailed_; }

Q_SIGNALS:
    void itemsChanged();
    void saveFailed();

private:
    void load();
    void save();
    void publish();

    QString path_;
    LiveStatus* live_;
    QString movedAside_;
    std::vector<QuorvelKit::TodoItem> items_;
    bool lastSaveFailed_ = false;
};

} // namespace Quorvel
