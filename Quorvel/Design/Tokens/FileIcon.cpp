/*
 * Finds an icon for a path and remembers it in one process-wide cache. A hit moves its entry to
 * the front of the list; a miss asks the icon theme, falls back to a glyph, stores the result in
 * front and trims the back. The list owns the entries and the map finds them by path, so both must
 * change together.
 */
#include "Quorvel/Design/Tokens/FileIcon.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <list>
#include <unordered_map>

namespace Quorvel {

namespace {
struct Cache {
    int capacity = 512;
    int lookups = 0;
    std::list<std::pair<QString, QIcon>> order; // front: most recent
    // List iterators survive splicing and insertion, so a stored one stays valid until its own
    // entry is erased.
    std::unordered_map<QString, std::list<std::pair<QString, QIcon>>::iterator> index;

    void trim() {
        while (int(order.size()) > capacity) {
            // The key is read from the list's last node, so the map entry has to go before the
            // node does.
            index.erase(order.back().first);
            order.pop_back();
        }
    }
};

Cache& cache() {
    static Cache c; // main thread only
    return c;
}

QIcon lookUp(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        const QIcon themed = QIcon::fromTheme(QStringLiteral("folder"));
        return themed.isNull() ? Icons::icon("folder.fill", 64, Theme::fromHex(0x5AC8FA)) : themed;
    }
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path); // by name, then content when it exists
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        if (name.isEmpty()) continue;
        const QIcon themed = QIcon::fromTheme(name);
        if (!themed.isNull()) return themed;
    }
    const QIcon generic = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    if (!generic.isNull()) return generic;
    const bool image = type.name().startsWith(QLatin1String("image/"));
    return Icons::icon(image ? Symbol("photo.fill") : Symbol("doc.fill"), 64, Theme::white(0.85));
}
} // namespace

QIcon fileIcon(const QString& path) {
    Cache& c = cache();
    if (auto it = c.index.find(path); it != c.index.end()) {
        c.order.splice(c.order.begin(), c.order, it->second);
        return it->second->second;
    }
    ++c.lookups;
    QIcon icon = lookUp(path);
    c.order.emplace_front(path, icon);
    c.index[path] = c.order.begin();
    c.trim();
    return icon;
}

namespace FileIconCache {
void setCapacity(int capacity) {
    // At least one entry is kept, so a capacity of 0 acts as 1.
    cache().capacity = std::max(1, capacity);
    cache().trim();
}
int size() {
    return int(cache().order.size());
}
int lookups() {
    return cache().lookups;
}
void clear() {
    cache().order.clear();
    cache().index.clear();
}
} // namespace FileIconCache

} // namespace Quorvel
