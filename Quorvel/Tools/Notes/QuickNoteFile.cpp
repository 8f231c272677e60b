/*
 * Loads and stores the note through AtomicFile, which does the actual reading, replacing and
 * moving aside. Reading is split so that the static readFrom() touches no members and can run on a
 * worker, while read() adds the bookkeeping keptNotice() depends on. append() and write() both go
 * through save() and then emit changedOutside(); save() itself emits nothing, so a view storing
 * its own text is not told to reload it.
 */
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "QuorvelKit/Base/Utf8Text.h"
#include "QuorvelKit/Notes/QuickNoteText.h"
#include "Quorvel/Foundation/AppSupport.h"
#include "Quorvel/Foundation/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

namespace Quorvel {

namespace {
constexpr const char* kWhat = "note";
} // namespace

QuickNoteFile::QuickNoteFile(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)), queue_(std::make_unique<SerialQueue>("quorvel-note")) {}

QuickNoteFile::~QuickNoteFile() = default;

QString QuickNoteFile::defaultPath() {
    return appSupportDirectory() + QStringLiteral("/note.txt");
}

QString QuickNoteFile::read() {
    Contents contents = readFrom(path_);
    // Only a new path replaces the old one: once the bad file is gone later reads come back clean,
    // and keptNotice() must still name it.
    if (!contents.movedAside.isEmpty()) movedAside_ = contents.movedAside;
    return contents.text;
}

QuickNoteFile::Contents QuickNoteFile::readFrom(const QString& path) {
    Contents contents;
    const AtomicFile::OwnRead file = AtomicFile::readOwn(path, kMaxBytes, kWhat);
    contents.movedAside = file.movedAside;
    if (!file.present) return contents;
    contents.modified = QFileInfo(path).lastModified();
    if (QuorvelKit::Utf8Text::isValid(std::string_view(file.bytes.constData(), size_t(file.bytes.size())))) {
        contents.text = QString::fromUtf8(file.bytes);
        contents.utf8 = file.bytes;
        return contents;
    }
    // Not text: shown as the empty note, and moved aside first so the next
    // save does not replace the user's bytes.
    contents.movedAside = AtomicFile::setAside(path, QStringLiteral("not UTF-8 text"), kWhat);
    // The path no longer holds what was read, so the time is made invalid, as modified() reports
    // for a missing file.
    contents.modified = QDateTime();
    return contents;
}

qint64 QuickNoteFile::sizeOnDisk() const {
    const QFileInfo info(path_);
    return info.exists() ? info.size() : 0;
}

QString QuickNoteFile::keptNotice() const {
    return AtomicFile::keptNotice(movedAside_, kWhat);
}

bool QuickNoteFile::save(const QString& text) {
    return AtomicFile::writeOwn(path_, text.toUtf8(), 0600);
}

QString QuickNoteFile::append(const QString& line) {
    const QString previous = read();
    const auto next = QuorvelKit::QuickNoteText::appended(previous.toStdString(), line.toStdString());
    // A blank line ends here with no signal, so an open view does not reload.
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
    // Stamps only resolve to seconds: with tag "edit", a second copy in the same second ends in
    // "-2", a third in "-3", and no earlier copy is replaced.
    for (int n = 2; QFile::exists(target); ++n)
        target =
            path_ + QLatin1Char('.') + tag + QLatin1Char('-') + stamp + QLatin1Char('-') + QString::number(n);
    return AtomicFile::writeOwn(target, text.toUtf8(), 0600) ? target : QString();
}

} // namespace Quorvel
