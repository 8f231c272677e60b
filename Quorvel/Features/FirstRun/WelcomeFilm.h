#pragma once
// The short welcome film: one media player on the film that ships with the
// program (Welcome.webm, see filePath()), whether it has ended, whether its sound is
// off, and its latest picture, which the card paints itself (rounded, with
// its own buttons over it) and keeps after the end. The film never starts
// by itself: its owner decides.
//
// A film that exists but cannot be played (damaged, a codec the system
// lacks) reports failed(), and its owner shows the drawn welcome instead:
// otherwise the film would never end and the step would never move on. The
// media backend can also stay silent on a damaged file, neither loading it
// nor reporting an error, so a film still loading after its load limit is
// given up the same way.
#include "Quorvel/Features/FirstRun/OnboardingKit.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QAudioOutput;
class QMediaPlayer;
class QTimer;
class QVideoSink;

namespace Quorvel {

class WelcomeFilm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFileName = "Welcome.webm";
    // The film, looked up once per process: quorvel/Welcome.webm in the XDG
    // data folders (where a user may put another), else beside the binary
    // (a build tree), else in the installed share/quorvel beside its bin.
    static std::optional<QString> filePath();
    // The same search for binaries in `binaryDir` (no caching).
    static std::optional<QString> locate(const QString& binaryDir);
    // Forgets the looked-up answer (tests change the data folders).
    static void resetLookup();

    // The film at filePath().
    explicit WelcomeFilm(QObject* parent = nullptr);
    // How long a film may take to load before it is given up.
    static constexpr int kLoadLimitMs = 15000;

    // The film at `path`; none gives the no-film state.
    WelcomeFilm(std::optional<QString> path, QObject* parent, int loadLimitMs = kLoadLimitMs);
    ~WelcomeFilm() override;

    // Whether there is a film to play. Its player is made once the media
    // framework has started (see MediaFramework.h): until then player() is
    // null, and playing, skipping and muting are kept for it.
    bool hasFilm() const { return hasFilm_; }
    QMediaPlayer* player() const { return player_; }
    bool ended() const { return ended_; }
    void setEnded(bool ended);
    bool muted() const { return muted_; }
    void setMuted(bool muted);
    bool failed() const { return failed_; }
    // The latest picture (empty before the first one).
    const QImage& picture() const { return picture_; }

    // From the start, at once.
    void playFromStart();
    void pause();
    // Shows the last frame without playing; does not call onEnd.
    void skipToEnd(bool muted);

    // Called once when the film plays to its end.
    std::function<void()> onEnd;

Q_SIGNALS:
    void changed();        // ended or muted
    void pictureChanged(); // a new frame
    void failedChanged();  // the film turned out unplayable

private:
    void reachedEnd();
    void fail();
    void seekToLastFrame();
    void load(const QUrl& source);
    // Loads the film afresh, as a new player would.
    void reload();
    void makePlayer();

    QUrl source_;
    bool hasFilm_ = false;
    QMediaPlayer* player_ = nullptr;
    // Asked to play before the player was made.
    bool playWhenMade_ = false;
    // Runs only while the film loads.
    QTimer* loadLimit_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QVideoSink* sink_ = nullptr;
    bool ended_ = false;
    bool muted_ = false;
    bool failed_ = false;
    // A seek to the last frame waits for the length and the first picture.
    bool seekWhenLoaded_ = false;
    bool pictureShown_ = false;
    bool restarting_ = false;
    QImage picture_;
};

// The round button on the film: a white disc with a dark symbol.
class FilmButton : public OBButtonBase {
public:
    FilmButton(Symbol symbol, QString label, QWidget* parent = nullptr);
    void setSymbol(Symbol symbol, const QString& label);
    Symbol symbol() const { return symbol_; }
    QSize sizeHint() const override { return {34, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Symbol symbol_;
};

// The film in a rounded card with Replay (once it has ended) and sound
// buttons in its bottom-right corner.
class WelcomeFilmCard : public QWidget {
public:
    WelcomeFilmCard(WelcomeFilm& film, std::function<void()> replay, double corner,
                    QWidget* parent = nullptr);
    FilmButton* replayButton() const { return replay_; }
    FilmButton* soundButton() const { return sound_; }
    // Replay's entrance: 0 gone … 1 shown.
    double replayShown() const { return replayShown_.value(); }
    // The shadow the card casts, for its host to paint under it.
    static void paintShadow(QPainter& painter, const QRectF& card, double corner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void layoutButtons();
    QPointer<WelcomeFilm> film_;
    double corner_;
    FilmButton* replay_;
    FilmButton* sound_;
    SpringValue replayShown_{0};
};

} // namespace Quorvel
