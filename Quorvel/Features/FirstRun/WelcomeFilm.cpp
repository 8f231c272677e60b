#include "Quorvel/Features/FirstRun/WelcomeFilm.h"

#include "Quorvel/Features/FirstRun/OnboardingArt.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Platform/MediaFramework.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace Quorvel {

namespace {

struct Lookup {
    bool done = false;
    std::optional<QString> path;
};

Lookup& lookup() {
    static Lookup state;
    return state;
}

// The last frame sits 1/60 s before the end.
constexpr qint64 kLastFrameBeforeEndMs = 17;

} // namespace

std::optional<QString> WelcomeFilm::locate(const QString& binaryDir) {
    const QString name = QString::fromLatin1(kFileName);
    const QStringList candidates{
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("quorvel/") + name),
        binaryDir + QLatin1Char('/') + name,
        binaryDir + QStringLiteral("/../share/quorvel/") + name,
    };
    for (const QString& found : candidates) {
        // Only a regular file is handed to the player.
        if (found.isEmpty() || !QFileInfo(found).isFile()) continue;
        return QFileInfo(found).absoluteFilePath();
    }
    return std::nullopt;
}

std::optional<QString> WelcomeFilm::filePath() {
    Lookup& state = lookup();
    if (!state.done) {
        state.done = true;
        state.path = locate(QCoreApplication::applicationDirPath());
    }
    return state.path;
}

void WelcomeFilm::resetLookup() {
    lookup() = Lookup{};
}

WelcomeFilm::WelcomeFilm(QObject* parent) : WelcomeFilm(filePath(), parent) {}

WelcomeFilm::WelcomeFilm(std::optional<QString> path, QObject* parent, int loadLimitMs) : QObject(parent) {
    if (!path) {
        ended_ = true;
        return;
    }
    hasFilm_ = true;
    source_ = QUrl::fromLocalFile(*path);
    // The limit counts from here: a media framework that never finishes
    // starting must not keep the step waiting either.
    loadLimit_ = new QTimer(this);
    loadLimit_->setSingleShot(true);
    loadLimit_->setInterval(loadLimitMs);
    connect(loadLimit_, &QTimer::timeout, this, [this] {
        if (player_) {
            const QMediaPlayer::MediaStatus status = player_->mediaStatus();
            if (status != QMediaPlayer::LoadingMedia && status != QMediaPlayer::NoMedia) return;
        }
        qWarning("quorvel: the welcome film did not load in time; showing the drawn welcome");
        fail();
    });
    loadLimit_->start();
    // The player is made once the media framework has started, which may
    // take seconds the interface thread must not spend waiting; until then
    // the card shows its plain background and what the owner asked for is
    // kept.
    MediaFramework::whenStarted(this, [this] { makePlayer(); });
}

void WelcomeFilm::makePlayer() {
    if (failed_ || player_) return;
    player_ = new QMediaPlayer(this);
    sink_ = new QVideoSink(this);
    player_->setVideoSink(sink_);
    // Without an audio device the film plays silently rather than failing.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        audio_ = new QAudioOutput(this);
        audio_->setMuted(muted_);
        player_->setAudioOutput(audio_);
    }
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // A stopped player hands over an empty frame: the last picture stays.
        if (!frame.isValid()) return;
        const QImage image = frame.toImage();
        if (image.isNull()) return;
        picture_ = image;
        pictureShown_ = true;
        Q_EMIT pictureChanged();
        // Not from inside the frame's own delivery: a seek issued there
        // stops the media pipeline with a stream error.
        if (seekWhenLoaded_)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (seekWhenLoaded_) seekToLastFrame();
                },
                Qt::QueuedConnection);
    });
    connect(player_, &QMediaPlayer::durationChanged, this, [this] {
        if (seekWhenLoaded_) seekToLastFrame();
    });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        // Any word past loading, good or bad, ends the wait.
        if (status != QMediaPlayer::LoadingMedia && status != QMediaPlayer::NoMedia) loadLimit_->stop();
        switch (status) {
        case QMediaPlayer::EndOfMedia:
            // Dropping the source to try again without sound is not an end.
            if (!restarting_) reachedEnd();
            break;
        case QMediaPlayer::InvalidMedia:
            // Reported together with the error, which decides while a retry
            // without sound is still possible. After that retry the player
            // may report the same error only as this status: the film is
            // given up, or "Get started" would never come.
            if (!audio_ && !failed_) {
                qWarning("quorvel: the welcome film cannot be played; showing the drawn welcome");
                fail();
            }
            break;
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            restarting_ = false;
            if (seekWhenLoaded_) seekToLastFrame();
            break;
        default:
            break;
        }
    });
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                if (error == QMediaPlayer::NoError || failed_) return;
                // A sound device that is listed but refuses to play stops the whole
                // pipeline: the film is tried once more without sound.
                if (audio_) {
                    const bool playing = player_->playbackState() == QMediaPlayer::PlayingState || !ended_;
                    player_->setAudioOutput(nullptr);
                    audio_->deleteLater();
                    audio_ = nullptr;
                    reload();
                    if (playing && !ended_) player_->play();
                    if (ended_) seekToLastFrame();
                    return;
                }
                qWarning("quorvel: the welcome film cannot be played (%s); showing the drawn welcome",
                         qPrintable(text));
                fail();
            });
    load(source_);
    if (playWhenMade_) {
        playWhenMade_ = false;
        player_->setPosition(0);
        player_->play();
    } else if (seekWhenLoaded_) {
        seekToLastFrame();
    }
}

void WelcomeFilm::load(const QUrl& source) {
    pictureShown_ = false;
    player_->setSource(source);
    if (!failed_) loadLimit_->start();
}

void WelcomeFilm::reload() {
    // Dropping the source is not the film's end (see EndOfMedia).
    restarting_ = true;
    player_->setSource(QUrl());
    load(source_);
}

WelcomeFilm::~WelcomeFilm() {
    onEnd = nullptr;
    if (player_) player_->pause();
}

void WelcomeFilm::setEnded(bool ended) {
    if (ended == ended_) return;
    ended_ = ended;
    Q_EMIT changed();
}

void WelcomeFilm::setMuted(bool muted) {
    muted_ = muted;
    if (audio_) audio_->setMuted(muted);
    Q_EMIT changed();
}

void WelcomeFilm::playFromStart() {
    if (!hasFilm_ || failed_) return;
    seekWhenLoaded_ = false;
    setEnded(false);
    if (!player_) {
        playWhenMade_ = true;
        return;
    }
    // A film that has played, or been shown at its end, starts again from a
    // fresh load. Sought back to its start and played, it was often silent
    // (the media pipeline's sound stream overflowed on the sound server and
    // nothing was heard, at times with the picture stalled and no end)
    // while its button offered "Turn sound off"; a fresh load is heard
    // every time. The last picture stays until the first new one arrives.
    const QMediaPlayer::MediaStatus status = player_->mediaStatus();
    if (status != QMediaPlayer::NoMedia && status != QMediaPlayer::LoadingMedia) reload();
    player_->setPosition(0);
    player_->play();
}

void WelcomeFilm::pause() {
    playWhenMade_ = false;
    if (player_) player_->pause();
}

void WelcomeFilm::skipToEnd(bool muted) {
    if (!hasFilm_) return;
    playWhenMade_ = false;
    if (muted) setMuted(true);
    setEnded(true);
    seekToLastFrame();
}

void WelcomeFilm::seekToLastFrame() {
    if (!player_) {
        seekWhenLoaded_ = !failed_;
        return;
    }
    const qint64 duration = player_->duration();
    if (duration <= 0 || !pictureShown_) {
        // The length is not known before the film is loaded, and the media
        // pipeline drops a seek issued before its first picture is out (the
        // card would keep the opening frame): seek once both are there.
        const QMediaPlayer::MediaStatus status = player_->mediaStatus();
        seekWhenLoaded_ = status != QMediaPlayer::InvalidMedia;
        // A loaded film shows its first picture once paused; a stopped one
        // shows nothing and would wait for ever.
        if (!pictureShown_ && (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia))
            player_->pause();
        return;
    }
    seekWhenLoaded_ = false;
    player_->pause();
    player_->setPosition(std::max<qint64>(0, duration - kLastFrameBeforeEndMs));
}

void WelcomeFilm::reachedEnd() {
    if (ended_) return;
    setEnded(true);
    if (onEnd) onEnd();
}

void WelcomeFilm::fail() {
    if (failed_) return;
    failed_ = true;
    seekWhenLoaded_ = false;
    playWhenMade_ = false;
    if (loadLimit_) loadLimit_->stop();
    Q_EMIT failedChanged();
}

// MARK: button

FilmButton::FilmButton(Symbol symbol, QString label, QWidget* parent)
    : OBButtonBase(parent), symbol_(symbol) {
    setFixedSize(sizeHint());
    setToolTip(label);
    setAccessibleName(label);
}

void FilmButton::setSymbol(Symbol symbol, const QString& label) {
    symbol_ = symbol;
    setToolTip(label);
    setAccessibleName(label);
    update();
}

bool FilmButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= 15.0 * 15.0;
}

void FilmButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    applyPress(p);
    const QRectF disc(QRectF(rect()).center() - QPointF(15, 16), QSizeF(30, 30));
    QPainterPath circle;
    circle.addEllipse(disc);
    paintSoftShadow(p, circle, QColor(0, 0, 0, 46), 2, QPointF(0, 2));
    const double h = std::clamp(hoverAmount(), 0.0, 1.0);
    p.fillPath(circle, OB::white(0.78 + (0.95 - 0.78) * h));
    drawSymbol(p, symbol_, disc, 12, QColor(0, 0, 0, 191));
}

// MARK: card

WelcomeFilmCard::WelcomeFilmCard(WelcomeFilm& film, std::function<void()> replay, double corner,
                                 QWidget* parent)
    : QWidget(parent), film_(&film), corner_(corner) {
    setAccessibleName(
        QStringLiteral("Welcome film: your day is scattered across apps and tabs, your notch isn't. "
                       "Tumble rolls in and the notch opens. Welcome to Quorvel."));
    replay_ = new FilmButton(Symbol("arrow.counterclockwise"), QStringLiteral("Replay"), this);
    sound_ = new FilmButton(Symbol("speaker.wave.2.fill"), QStringLiteral("Turn sound off"), this);
    connect(replay_, &QAbstractButton::clicked, this, [replay] {
        if (replay) replay();
    });
    connect(sound_, &QAbstractButton::clicked, this, [this] {
        if (film_) film_->setMuted(!film_->muted());
    });
    replayShown_.setOnChange([this] {
        const double v = replayShown_.value();
        replay_->setVisible(v > 0.01 || (film_ && film_->ended()));
        if (GrabbedTransition* t = GrabbedTransition::of(replay_))
            t->setFrame(this, {std::clamp(v, 0.0, 1.0), {}, 0.6 + 0.4 * std::clamp(v, 0.0, 1.0)});
    });
    connect(&film, &WelcomeFilm::changed, this, [this] { sync(); });
    connect(&film, &WelcomeFilm::pictureChanged, this, [this] { update(); });
    replayShown_.setValue(film.ended() ? 1 : 0);
    replay_->setVisible(film.ended());
    sync();
}

void WelcomeFilmCard::sync() {
    if (!film_) return;
    const bool muted = film_->muted();
    sound_->setSymbol(muted ? Symbol("speaker.slash.fill") : Symbol("speaker.wave.2.fill"),
                      QStringLiteral("Turn sound ") + (muted ? QStringLiteral("on") : QStringLiteral("off")));
    const double shown = film_->ended() ? 1 : 0;
    if (replayShown_.target() != shown) {
        if (shown > 0) replay_->setVisible(true);
        replayShown_.setTarget(shown, OB::kPressSpring);
    }
    layoutButtons();
}

void WelcomeFilmCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutButtons();
}

void WelcomeFilmCard::layoutButtons() {
    const QSize b = sound_->size();
    const int y = height() - 12 - b.height() + 2;
    int x = width() - 12 - b.width() + 2;
    sound_->move(x, y);
    // The row closes up when Replay is gone.
    if (film_ && film_->ended()) {
        x -= 8 + b.width() - 4;
        replay_->move(x, y);
    }
}

void WelcomeFilmCard::paintShadow(QPainter& p, const QRectF& card, double corner) {
    QPainterPath shape;
    shape.addRoundedRect(card, corner, corner);
    paintSoftShadow(p, shape, QColor(94, 92, 230, 71), 30, QPointF(0, 10));
}

void WelcomeFilmCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    QPainterPath shape;
    shape.addRoundedRect(r, corner_, corner_);
    p.setClipPath(shape);
    // Seen only before the first frame arrives.
    p.fillRect(r, QColor::fromRgbF(0.85f, 0.83f, 0.80f));
    if (film_ && !film_->picture().isNull()) {
        // Fills the card and is cropped, never letterboxed.
        const QImage& image = film_->picture();
        const QSizeF scaled = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(r.center().x() - scaled.width() / 2, r.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        p.drawImage(target, image);
    }
    p.setClipping(false);
    QPainterPath edge;
    edge.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), corner_ - 0.5, corner_ - 0.5);
    p.setPen(QPen(OB::white(0.10), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(edge);
}

} // namespace Quorvel
