#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "QuorvelKit/Base/Utf8Text.h"
#include "QuorvelKit/Notes/QuickNoteText.h"
#include "Quorvel/Foundation/AppSupport.h"
#include "Quorvel/Foundation/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

namespace Quorvel {

QuickNoteFile::QuickNoteFile(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

QString QuickNoteFile::defaultPath() {
    return appSupportDirectory() + QStringLiteral("/note.txt");
}

QString QuickNoteFile::read() {
    QFile file(path_);
    if (!file.exists()) return {};
    // Something that is not a file stands in the note's place: it is not
    // the user's note and is left alone (a save then fails and says so).
    if (QFileInfo(path_).isDir()) return {};
    QByteArray bytes;
    bool ok = file.size() <= kMaxBytes && file.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = file.read(kMaxBytes + 1);
        ok = bytes.size() <= kMaxBytes && file.error() == QFileDevice::NoError;
    }
    file.close();
    if (ok && QuorvelKit::Utf8Text::isValid(std::string_view(bytes.constData(), size_t(bytes.size()))))
        return QString::fromUtf8(bytes);
    // Unreadable or not text: shown as the empty note, and moved aside first
    // so the next save does not replace the user's bytes.
    movedAside_ = AtomicFile::moveAside(path_, QStringLiteral("unreadable"));
    return {};
}

bool QuickNoteFile::save(const QString& text) {
    return AtomicFile::write(path_, text.toUtf8(), 0600);
}

QString QuickNoteFile::append(const QString& line) {
    const QString previous = read();
    const auto next = QuorvelKit::QuickNoteText::appended(previous.toStdString(), line.toStdString());
    if (!next) return previous;
    save(QString::fromStdString(*next));
    Q_EMIT changedOutside();
    return previous;
}

void QuickNoteFile::write(const QString& text) {
    save(text);
    Q_EMIT changedOutside();
}

QDateTime QuickNoteFile::modified() const {
    const QFileInfo info(path_);
    return info.exists() ? info.lastModified() : QDateTime();
}

QString QuickNoteFile::keepAside(const QString& text, const QString& tag) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path_ + QLatin1Char('.') + tag + QLatin1Char('-') + stamp;
    for (int n = 2; QFile::exists(target); ++n)
        target =
            path_ + QLatin1Char('.') + tag + QLatin1Char('-') + stamp + QLatin1Char('-') + QString::number(n);
    return AtomicFile::write(target, text.toUtf8(), 0600) ? target : QString();
}

} // namespace Quorvel
