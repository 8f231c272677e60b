// Renders the welcome film at build time: the drawn welcome, painted
// offscreen frame by frame, piped as raw pictures into GStreamer's
// gst-launch-1.0 and encoded as VP9 in WebM, the format the player reads,
// with its sound track (made by the same code, see WelcomeFilmFrames::sound)
// encoded as Opus beside the pictures.
// Usage: quorvel-welcome-film OUTPUT.webm
// The file appears only once it is complete (written beside OUTPUT first).
#include "Quorvel/Features/FirstRun/WelcomeFilmFrames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "quorvel-welcome-film: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) return fail(QStringLiteral("usage: quorvel-welcome-film OUTPUT.webm"));
    const QString output = QFileInfo(args.at(1)).absoluteFilePath();
    const QString partial = output + QStringLiteral(".partial");
    const QString soundFile = output + QStringLiteral(".sound.partial");
    QFile::remove(partial);
    namespace Frames = Quorvel::WelcomeFilmFrames;
    {
        // The sound goes to the encoder as a file: its standard input
        // carries the pictures.
        QFile sound(soundFile);
        const QByteArray samples = Frames::sound();
        if (!sound.open(QIODevice::WriteOnly | QIODevice::Truncate) || sound.write(samples) != samples.size())
            return fail(QStringLiteral("cannot write %1").arg(soundFile));
    }
    struct RemoveSound {
        QString path;
        ~RemoveSound() { QFile::remove(path); }
    } removeSound{soundFile};
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (launcher.isEmpty())
        return fail(QStringLiteral("gst-launch-1.0 not found (Debian: gstreamer1.0-tools)"));

    const int width = Frames::kSize.width();
    const int height = Frames::kSize.height();
    const int frameBytes = width * height * 4;
    // QImage::Format_RGB32 lies in memory as B, G, R, X on this
    // little-endian machine. A fast VP9 setting: the film is small and
    // simple, and the build must stay quick on two cores.
    const QStringList pipeline{
        QStringLiteral("-q"),
        QStringLiteral("fdsrc"),
        QStringLiteral("fd=0"),
        QStringLiteral("blocksize=%1").arg(frameBytes),
        QStringLiteral("!"),
        QStringLiteral("rawvideoparse"),
        QStringLiteral("width=%1").arg(width),
        QStringLiteral("height=%1").arg(height),
        QStringLiteral("format=bgrx"),
        QStringLiteral("framerate=%1/1").arg(Frames::kFramesPerSecond),
        QStringLiteral("!"),
        QStringLiteral("videoconvert"),
        QStringLiteral("!"),
        QStringLiteral("video/x-raw,format=I420"),
        QStringLiteral("!"),
        QStringLiteral("vp9enc"),
        QStringLiteral("deadline=1"),
        QStringLiteral("cpu-used=5"),
        QStringLiteral("threads=2"),
        QStringLiteral("end-usage=cq"),
        QStringLiteral("cq-level=24"),
        QStringLiteral("keyframe-max-dist=%1").arg(Frames::kFramesPerSecond),
        QStringLiteral("!"),
        QStringLiteral("mux."),
        QStringLiteral("filesrc"),
        QStringLiteral("location=%1").arg(soundFile),
        QStringLiteral("!"),
        QStringLiteral("rawaudioparse"),
        QStringLiteral("format=pcm"),
        QStringLiteral("pcm-format=s16le"),
        QStringLiteral("sample-rate=%1").arg(Frames::kSampleRate),
        QStringLiteral("num-channels=%1").arg(Frames::kChannels),
        QStringLiteral("!"),
        QStringLiteral("audioconvert"),
        QStringLiteral("!"),
        QStringLiteral("opusenc"),
        QStringLiteral("bitrate=64000"),
        QStringLiteral("!"),
        QStringLiteral("mux."),
        QStringLiteral("webmmux"),
        QStringLiteral("name=mux"),
        QStringLiteral("!"),
        QStringLiteral("filesink"),
        QStringLiteral("location=%1").arg(partial),
    };
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::ForwardedChannels);
    encoder.start(launcher, pipeline);
    if (!encoder.waitForStarted(10000)) return fail(QStringLiteral("gst-launch-1.0 did not start"));
    for (int i = 0; i < Frames::frameCount(); ++i) {
        const QImage image = Frames::frame(i);
        for (int y = 0; y < height; ++y) {
            if (encoder.write(reinterpret_cast<const char*>(image.constScanLine(y)), width * 4) != width * 4)
                return fail(QStringLiteral("the encoder stopped taking frames"));
        }
        while (encoder.bytesToWrite() > 0)
            if (!encoder.waitForBytesWritten(30000))
                return fail(QStringLiteral("the encoder stopped taking frames"));
    }
    encoder.closeWriteChannel();
    if (!encoder.waitForFinished(120000) || encoder.exitStatus() != QProcess::NormalExit ||
        encoder.exitCode() != 0) {
        QFile::remove(partial);
        return fail(QStringLiteral("gst-launch-1.0 failed (exit %1)").arg(encoder.exitCode()));
    }
    if (QFileInfo(partial).size() <= 0) return fail(QStringLiteral("the encoder wrote nothing"));
    QFile::remove(output);
    if (!QFile::rename(partial, output)) return fail(QStringLiteral("cannot write %1").arg(output));
    return 0;
}
