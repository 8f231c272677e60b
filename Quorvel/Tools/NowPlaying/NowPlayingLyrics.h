#pragma once
// The lyrics in the Now Playing player: the area that follows the lyrics
// service (nothing, "Looking up lyrics…" or the strip), the three-line
// strip that keeps the current line in step with playback, and the
// "LYRICS" capsule that switches the feature on and off.
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Media/SyncedLyrics.h"
#include "QuorvelKit/Media/TrackInfo.h"

#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Foundation/Clock.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace Quorvel {

class LyricsService;

class LyricsStrip : public QWidget {
public:
    LyricsStrip(QuorvelKit::SyncedLyrics lyrics, QuorvelKit::TrackInfo track, QuorvelKit::Date readAt,
                QColor tint, QWidget* parent = nullptr);

    void setLyrics(const QuorvelKit::SyncedLyrics& lyrics);
    void setReading(const QuorvelKit::TrackInfo& track, QuorvelKit::Date readAt);

    std::optional<int> index() const { return index_; }
    // The texts of the three rows.
    QString previousText() const;
    QString currentText() const;
    QString nextText() const;
    QString label() const;
    // The pending wake for the next line change, if any.
    bool hasWake() const { return wake_ && wake_->isPending(); }
    QColor currentColor() const;
    void sync();

    QSize sizeHint() const override { return QSize(300, 64); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QString lineText(int i) const;
    QuorvelKit::SyncedLyrics lyrics_;
    QuorvelKit::TrackInfo track_;
    QuorvelKit::Date readAt_;
    QColor tint_;
    std::optional<int> index_;
    WorkHandle wake_;
};

class NowPlayingLyrics : public QWidget {
public:
    NowPlayingLyrics(QuorvelKit::TrackInfo track, QuorvelKit::Date readAt, QColor tint, LyricsService& lyrics,
                     QWidget* parent = nullptr);
    void setReading(const QuorvelKit::TrackInfo& track, QuorvelKit::Date readAt, QColor tint);

    LyricsStrip* strip() const { return strip_; }
    bool showsLoading() const;

    QSize sizeHint() const override { return QSize(300, 64); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void follow();
    QuorvelKit::TrackInfo track_;
    QuorvelKit::Date readAt_;
    QColor tint_;
    LyricsService& lyrics_;
    LyricsStrip* strip_ = nullptr;
    TimedValue fade_{0};
};

class LyricsToggle : public Component {
public:
    LyricsToggle(LyricsService& lyrics, QColor accent, QWidget* parent = nullptr);
    QColor foreground() const;
    double fillOpacity() const;

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    void describe();
    LyricsService& lyrics_;
    QColor accent_;
};

} // namespace Quorvel
