#include "Quorvel/Platform/AppInstance.h"
#include "Quorvel/Platform/Freedesktop/DBusAppInstance.h"

namespace Quorvel {

QList<QUrl> AppInstance::urls(const QStringList& words) {
    QList<QUrl> result;
    for (const QString& word : words) {
        if (result.size() >= kMaxUrls) break;
        if (word.isEmpty() || word.size() > kMaxUrlLength || word.startsWith(QLatin1Char('-'))) continue;
        const QUrl url(word, QUrl::StrictMode);
        // A scheme of one letter is a drive name elsewhere; here nobody
        // registers one, and a bare path has none.
        if (!url.isValid() || url.isRelative() || url.scheme().size() < 2) continue;
        result.push_back(url);
    }
    return result;
}

std::unique_ptr<AppInstance> AppInstance::claimForSession() {
    return DBusAppInstance::claim();
}

} // namespace Quorvel
