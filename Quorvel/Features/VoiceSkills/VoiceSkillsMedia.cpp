/*
 * Controls playback by voice and says what is playing. Both entry points check the permission
 * first, then take a copy of the track, which the wording is based on. A command passes through
 * sent, which asks the service whether it would refuse, sends it and attaches the undo; answers
 * that send nothing go through readOnly and offer no undo. Play and pause share a single toggle
 * command, so the playing state has to be checked before it is sent.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"

#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <QPointer>

// The media skills drive the now-playing service with the same transport
// commands as its buttons; every command sent carries an undo that sends
// the opposite one.

namespace Quorvel {

using QuorvelKit::HomeWidget;
using QuorvelKit::ToolID;
using QuorvelKit::VoiceMediaCommand;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

// One command serves both play and pause, which makes it its own opposite for the undo.
const QString kPlayPause = QStringLiteral("playpause");
const QString kNext = QStringLiteral("next track");
const QString kPrevious = QStringLiteral("previous track");

// The undo may be used long after the answer was given. The guarded pointer turns it into nothing
// if the service is gone by then, and the command is held by value.
std::function<void()> sending(NowPlayingService& service, QString command) {
    return [service = QPointer<NowPlayingService>(&service), command] {
        if (service) service->send(command);
    };
}

// The text is written as if the command worked, so it must only be used once the refusal check has
// passed. The opposite is not sent here, just stored for the undo.
VoiceAnswer sent(NowPlayingService& service, const QString& command, const QString& opposite, QString text,
                 std::optional<QString> detail) {
    // A command the player says it cannot take is not sent: the answer
    // says why rather than that it was done.
    if (const std::optional<QString> why = service.refusal(command))
        return VoiceSkills::toolAnswer(ToolID::nowPlaying, *why + QLatin1Char('.'), std::nullopt, {},
                                       VoiceTone::warning, 6);
    // Sent before the answer is built, so title and artist must be collected by the caller
    // beforehand; afterwards the service may already hold another song.
    service.send(command);
    return VoiceAnswer(std::move(text), {.tool = ToolID::nowPlaying,
                                         .detail = std::move(detail),
                                         .card = VoiceCardContent::widget(HomeWidget::nowPlaying),
                                         .chips = {VoiceChip::undo(), VoiceChip::open(ToolID::nowPlaying)},
                                         .tone = VoiceTone::good,
                                         .undo = sending(service, opposite)});
}

// Takes the neutral tone and has no undo, since nothing was changed.
VoiceAnswer readOnly(QString text, std::optional<QString> detail = std::nullopt, double seconds = 6,
                     VoiceCardContent card = {}) {
    return VoiceSkills::toolAnswer(ToolID::nowPlaying, std::move(text), std::move(detail), std::move(card),
                                   VoiceTone::neutral, seconds);
}

// The settings page the desktop would need cannot be opened from here, so
// the answer names the place without a link.
VoiceAnswer automationAnswer() {
    return VoiceAnswer(QStringLiteral("Quorvel can't see your music."),
                       {.tool = ToolID::nowPlaying,
                        .detail = QStringLiteral("Allow it under Privacy & Security \u2192 Automation."),
                        .chips = {VoiceChip::open(ToolID::nowPlaying)},
                        .tone = VoiceTone::warning});
}

} // namespace

// Checks run from the general to the particular: permission, then whether there is anything to
// command, then the state each command needs.
VoiceAnswer VoiceSkills::media(VoiceMediaCommand command) {
    NowPlayingService& service = stores().nowPlaying();
    // Must come first: without permission a missing track says nothing about the music, and
    // "Nothing is playing." could be untrue.
    if (service.permissionDenied()) return automationAnswer();
    const std::optional<QuorvelKit::TrackInfo> track = service.track();
    const QString nothing = QStringLiteral("Nothing is playing.");
    // With no song and no player there is nothing to command: a media key
    // sent into the void would read as done.
    if (!track && !service.isPlayerRunning()) return readOnly(nothing);
    std::optional<QString> line;
    QString shortTitle;
    if (track) {
        line = detailLine({qs(track->title), qs(track->artist)});
        shortTitle = qs(Math::clip(track->title, 32));
    }
    // False without a track as well, so a player that is open but has no song counts as not
    // playing.
    const bool playing = track && track->playing;
    switch (command) {
    case VoiceMediaCommand::pause:
        // Sending the toggle to a paused player would start the music, the reverse of what was
        // asked.
        if (!playing) return readOnly(nothing);
        return sent(service, kPlayPause, kPlayPause, QStringLiteral("Paused."), line);
    case VoiceMediaCommand::next:
        // The line was taken before the command, so it names the song just left, hence "Was".
        // Skipping works in either direction whether or not the song is playing.
        return sent(service, kNext, kPrevious, QStringLiteral("Skipped."),
                    line ? std::optional(QStringLiteral("Was ") + *line) : std::nullopt);
    case VoiceMediaCommand::previous:
        return sent(service, kPrevious, kNext, QStringLiteral("Going back."), std::nullopt);
    case VoiceMediaCommand::play:
        // As with pause, the toggle would do the opposite here and stop a song that is already
        // playing.
        if (playing) return readOnly(QStringLiteral("Already playing."), line);
        // Without a track a running player still gets the command, but there is no title to name,
        // so the text is just "Playing."
        return sent(service, kPlayPause, kPlayPause,
                    track ? QStringLiteral("Playing ") + shortTitle + QLatin1Char('.')
                          : QStringLiteral("Playing."),
                    track ? std::optional(qs(track->artist)) : std::nullopt);
    }
    // Only reached by a value outside the four commands; each case above returns.
    return readOnly(nothing);
}

// Sends no transport command. The track is copied before poll(), so the sentence describes the
// state at the time of the question even if polling updates the service.
VoiceAnswer VoiceSkills::nowPlaying() {
    NowPlayingService& service = stores().nowPlaying();
    if (service.permissionDenied()) return automationAnswer();
    const std::optional<QuorvelKit::TrackInfo> track = service.track();
    service.poll();
    if (!track) {
        // Saying the players are closed needs its own check, as a running player can also be
        // without a track.
        return readOnly(QStringLiteral("Nothing is playing."),
                        service.isPlayerRunning()
                            ? std::nullopt
                            : std::optional(QStringLiteral("Music and Spotify are closed.")));
    }
    const QString t = qs(Math::clip(track->title, 28));
    const QString a = qs(Math::clip(track->artist, 20));
    QString text;
    // An empty artist drops the " by " part, giving "This is Title." or "Title is paused."
    if (track->playing)
        text = a.isEmpty() ? QStringLiteral("This is ") + t + QLatin1Char('.')
                           : QStringLiteral("This is ") + t + QStringLiteral(" by ") + a + QLatin1Char('.');
    else
        text = a.isEmpty() ? t + QStringLiteral(" is paused.")
                           : t + QStringLiteral(" by ") + a + QStringLiteral(" is paused.");
    // Two names cover all sources: whatever is not Spotify is called Music.
    const QString player = track->source == QuorvelKit::TrackInfo::Source::spotify ? QStringLiteral("Spotify")
                                                                                   : QStringLiteral("Music");
    return readOnly(text, detailLine({qs(track->album), player}), 8,
                    VoiceCardContent::widget(HomeWidget::nowPlaying));
}

} // namespace Quorvel
