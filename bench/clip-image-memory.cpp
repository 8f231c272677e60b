// Memory of recording a large picture in the clipboard history: a picture
// of about 20 MB is copied, recorded, given its thumbnail and removed again;
// prints the process's resident memory after each step as JSON. The store
// keeps the picture's encoded bytes (never the decoded pixels) and decodes
// the thumbnail straight at 128 px.
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

using namespace Quorvel;

namespace {

class OneShotClipboard : public ClipboardAccess {
public:
    Contents now;
    void copy(Contents c) {
        now = std::move(c);
        Q_EMIT changed();
    }
    Contents read() override { return now; }
    bool writeText(const QString&) override { return false; }
    bool writeFiles(const QStringList&) override { return false; }
    bool writeImage(const QByteArray&, const QString&) override { return false; }
};

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Noise does not compress: 2600 × 2600 RGBA is a PNG of about 20 MB.
    QByteArray png;
    {
        QImage noise(2600, 2600, QImage::Format_ARGB32);
        std::mt19937 rng(1);
        for (int y = 0; y < noise.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = rng();
        }
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        noise.save(&b, "PNG", 0);
    }
    QTemporaryDir dir;
    OneShotClipboard board;
    LiveStatus live;
    ClipboardStore store(board, {}, live, dir.filePath("clipboard.json"));
    store.start();
    const long before = residentKiB();
    ClipboardAccess::Contents c;
    c.image = png;
    c.imageFormat = QStringLiteral("image/png");
    board.copy(c);
    c = {};
    board.now = {}; // the clipboard's own copy is gone: only the store's remains
    const long recorded = residentKiB();
    const QImage thumb = store.thumbnail(store.items().front());
    const long thumbnailed = residentKiB();
    const qint64 kept = store.pictureBytes();
    store.remove(store.items().front());
    png.clear();
    const long removed = residentKiB();
    std::printf("{\"keptWhileRecorded\": %lld, \"keptAfterRemove\": %lld, \"thumbnail\": \"%dx%d\", "
                "\"rssKiB\": {\"before\": %ld, "
                "\"recorded\": %ld, \"thumbnailed\": %ld, \"removed\": %ld}}\n",
                static_cast<long long>(kept), static_cast<long long>(store.pictureBytes()), thumb.width(),
                thumb.height(), before, recorded, thumbnailed, removed);
    store.flushSave();
    return 0;
}
