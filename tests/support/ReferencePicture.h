#pragma once
// Pictures of the real window checked against reviewed references kept in
// tests/references/. Two pictures match when every pixel is within a small
// tolerance on each channel, but for a capped few (an antialiased edge
// that a different library build rounds the other way). A mismatch writes
// the new picture and a picture of the differences under build/pictures/
// and names both. With QUORVEL_WRITE_REFERENCES=1 (`make references`) the
// new pictures become the references instead, for a person to look at
// before committing them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace QuorvelTest {

struct PictureTolerance {
    int channel = 12;           // per red, green or blue value
    double pixelShare = 0.0005; // of the picture's pixels that may differ more
    int pixelFloor = 40;        // ... and never fewer than this many
};

inline QString referencePath(const QString& name) {
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/references/") + name + QStringLiteral(".png");
}

inline QString newPicturePath(const QString& name, const char* suffix) {
    return QStringLiteral(QUORVEL_PICTURES_DIR "/") + name + QString::fromLatin1(suffix) +
           QStringLiteral(".png");
}

inline bool writingReferences() {
    return qEnvironmentVariableIntValue("QUORVEL_WRITE_REFERENCES") == 1;
}

// The differences as a picture: the reference dimmed to a fifth, with each
// pixel past the tolerance in red, brighter the more it differs.
inline QImage differencePicture(const QImage& reference, const QImage& picture, int tolerance) {
    QImage out(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb a = reference.pixel(x, y), b = picture.pixel(x, y);
            const int worst = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
            out.setPixel(x, y,
                         worst > tolerance ? qRgb(std::min(255, 96 + worst), 0, 0)
                                           : qRgb(qRed(b) / 5, qGreen(b) / 5, qBlue(b) / 5));
        }
    return out;
}

// Checks `picture` against the reference called `name`; an empty string
// when they match, else what differs and where the pictures were written.
inline std::string compareWithReference(const QImage& shown, const QString& name,
                                        PictureTolerance tolerance = {}) {
    const QImage picture = shown.convertToFormat(QImage::Format_RGB32);
    if (writingReferences()) {
        const QString path = referencePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!picture.save(path)) return "could not write " + path.toStdString();
        return {};
    }
    const QString fresh = newPicturePath(name, "");
    const QString difference = newPicturePath(name, "-difference");
    QDir().mkpath(QFileInfo(fresh).absolutePath());
    QFile::remove(fresh);
    QFile::remove(difference);
    const QImage reference = QImage(referencePath(name)).convertToFormat(QImage::Format_RGB32);
    if (reference.isNull()) {
        picture.save(fresh);
        return "no reference " + referencePath(name).toStdString() + "; the picture is " +
               fresh.toStdString() + " (make references writes it once it looks right)";
    }
    if (reference.size() != picture.size()) {
        picture.save(fresh);
        return "the picture is " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) +
               ", the reference " + std::to_string(reference.width()) + "x" +
               std::to_string(reference.height()) + "; new picture: " + fresh.toStdString();
    }
    long differing = 0;
    int worst = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = reference.pixel(x, y), b = picture.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            worst = std::max(worst, d);
            if (d > tolerance.channel) ++differing;
        }
    const long cap =
        std::max(long(tolerance.pixelFloor),
                 long(tolerance.pixelShare * double(picture.width()) * double(picture.height())));
    if (differing <= cap) return {};
    picture.save(fresh);
    differencePicture(reference, picture, tolerance.channel).save(difference);
    return std::to_string(differing) + " pixels differ by more than " + std::to_string(tolerance.channel) +
           " (at most " + std::to_string(cap) + " may; the largest difference is " + std::to_string(worst) +
           "); new picture: " + fresh.toStdString() + ", differences: " + difference.toStdString();
}

} // namespace QuorvelTest
