/*
 * Holds the to-dos in one vector and sends each change through publish(), which tells the views
 * first and then writes the file. Loading runs once, in the constructor, and emits nothing, so a
 * view has to read the store when it is built and follow itemsChanged() afterwards.
 */
#include "Quorvel/Tools/Todos/TodoStore.h"
#include "Quorvel/Foundation/AppSupport.h"
#include "Quorvel/Foundation/AtomicFile.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Shell/LiveStatus.h"

#include <QUuid>

namespace Quorvel {

using namespace QuorvelKit;

namespace {
constexpr qint64 kMaxFileBytes = 32LL * 1024 * 1024;
constexpr const char* kWhat = "to-do list";
} // namespace

TodoStore::TodoStore(QString path, LiveStatus* live, QObject* parent)
    : QObject(parent), path_(std::move(path)), live_(live) {
    load();
}

QString TodoStore::defaultPath() {
    return appSupportDirectory() + QStringLiteral("/todos.json");
}

void TodoStore::load() {
    const AtomicFile::OwnRead file = AtomicFile::readOwn(path_, kMaxFileBytes, kWhat);
    // Recorded before the early return, so a path reported by the read is kept even when there is
    // nothing to decode.
    movedAside_ = file.movedAside;
    if (!file.present) return;
    auto loaded = TodoList::decode(std::string_view(file.bytes.constData(), size_t(file.bytes.size())));
    if (loaded)
        items_ = std::move(*loaded);
    else
        movedAside_ = AtomicFile::setAside(path_, QStringLiteral("not a to-do list"), kWhat);
}

QString TodoStore::keptNotice() const {
    return AtomicFile::keptNotice(movedAside_, kWhat);
}

int TodoStore::doneCount() const {
    int n = 0;
    for (const auto& i : items_)
        n += i.done ? 1 : 0;
    return n;
}

std::vector<TodoItem> TodoStore::ordered() const {
    // Sorting a copy leaves items_ in the order they were added, which is also the order encode()
    // receives.
    auto copy = items_;
    TodoItem::listOrder(copy);
    return copy;
}

void TodoStore::add(const QString& title) {
    // A title that cleanTitle() turns down adds nothing, emits nothing and writes nothing.
    const auto clean = TodoList::cleanTitle(title.toStdString());
    if (!clean) return;
    items_.push_back(TodoItem{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(),
                              *clean, false, false, Clock::shared().now()});
    publish();
}

// An unknown id changes nothing and causes no signal or write.
void TodoStore::toggleDone(const std::string& id) {
    for (auto& i : items_)
        if (i.id == id) {
            i.done = !i.done;
            publish();
            return;
        }
}

void TodoStore::toggleStar(const std::string& id) {
    for (auto& i : items_)
        if (i.id == id) {
            i.starred = !i.starred;
            publish();
            return;
        }
}

void TodoStore::remove(const std::string& id) {
    std::erase_if(items_, [&](const TodoItem& i) { return i.id == id; });
    publish();
}

void TodoStore::clearDone() {
    std::erase_if(items_, [](const TodoItem& i) { return i.done; });
    publish();
}

void TodoStore::publish() {
    // Views refresh inside this call, so they already show the change when a failed save is
    // reported.
    Q_EMIT itemsChanged();
    save();
}

void TodoStore::save() {
    const std::string bytes = TodoList::encode(items_);
    lastSaveFailed_ = !AtomicFile::writeOwn(path_, QByteArray::fromStdString(bytes), 0600);
    if (lastSaveFailed_) {
        if (live_) live_->showFlash(QStringLiteral("Couldn't save your to-dos"));
        Q_EMIT saveFailed();
    }
}

} // namespace Quorvel
