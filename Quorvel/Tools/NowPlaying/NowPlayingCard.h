#pragma once
// Home's music card: the song's artwork, title and artist with three small
// transport buttons, or "Nothing playing".
#include <QWidget>

namespace Quorvel {

class IconButton;
class NowPlayingService;

class NowPlayingCard : public QWidget {
public:
    explicit NowPlayingCard(NowPlayingService& np, QWidget* parent = nullptr);

    IconButton* playPause() const { return playPause_; }
    QString title() const { return title_; }
    QString caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    void place();
    NowPlayingService& np_;
    QString title_, caption_;
    bool hasTrack_ = false;
    IconButton* previous_ = nullptr;
    IconButton* playPause_ = nullptr;
    IconButton* next_ = nullptr;
};

} // namespace Quorvel
