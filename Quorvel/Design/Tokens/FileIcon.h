#pragma once
// The icon of a file for rows and tiles that show files: the icon theme's
// icon for the file's type (QMimeDatabase, then QIcon::fromTheme with the
// type's generic fallbacks), else a document or folder glyph. Looked up
// once per path and kept in a bounded cache, most recently used first.
#include <QIcon>
#include <QString>

namespace Quorvel {

// Never a null icon.
QIcon fileIcon(const QString& path);

namespace FileIconCache {
// How many paths are kept (default 512); the least recently used go first.
void setCapacity(int capacity);
int size();
// How many lookups went past the cache (for tests).
int lookups();
void clear();
} // namespace FileIconCache

} // namespace Quorvel
