/*
 * Pins down the values an assistant answer is made of: the defaults of VoiceAnswer, how it settles
 * its tool and spoken text, and what makes rows, chips and sources equal. The tests build values
 * and compare them, with no clock, view or center involved. Equality matters in both directions
 * here, so most checks pair a value that must match with others that differ in a single part.
 */
#include "tests/Quorvel/Features/Voice/VoiceTestRig.h"

using namespace VoiceRig;
using QuorvelKit::ProactiveMoment;
using QuorvelKit::ToolID;

TEST(VoiceAnswer, ATextAloneTakesEveryDefault) {
    const VoiceAnswer a(QStringLiteral("Hello."));
    EXPECT_FALSE(a.intent);
    EXPECT_FALSE(a.tool);
    EXPECT_FALSE(a.spoken);
    EXPECT_FALSE(a.detail);
    EXPECT_TRUE(a.card.isNone());
    EXPECT_TRUE(a.chips.empty());
    EXPECT_EQ(a.tone, VoiceTone::neutral);
    EXPECT_TRUE(a.source.isUser());
    EXPECT_FALSE(a.undo);
    EXPECT_FALSE(a.confirm);
    EXPECT_EQ(a.undoneText, QStringLiteral("Undone."));
    EXPECT_EQ(a.seconds, 6);
    EXPECT_FALSE(a.id().isNull());
    // Two answers with the same text are still two answers, each with its own id.
    EXPECT_NE(a.id(), VoiceAnswer(QStringLiteral("Hello.")).id());
}

TEST(VoiceAnswer, TheToolNamedWinsElseTheIntentsElseNone) {
    const auto weather =
        VoiceIntent::weather(QuorvelKit::VoiceDay::today, QuorvelKit::VoiceWeatherFocus::rain);
    EXPECT_EQ(VoiceAnswer(QStringLiteral("x"), {.intent = weather}).tool, ToolID::weather);
    EXPECT_EQ(VoiceAnswer(QStringLiteral("x"), {.intent = weather, .tool = ToolID::home}).tool, ToolID::home);
    EXPECT_EQ(VoiceAnswer(QStringLiteral("x"), {.tool = ToolID::stocks}).tool, ToolID::stocks);
    // A greeting belongs to no tool, so having an intent does not by itself give the answer one.
    EXPECT_EQ(
        VoiceAnswer(QStringLiteral("x"), {.intent = VoiceIntent::bare(VoiceIntent::Case::greeting)}).tool,
        std::nullopt);
    // An empty spoken text is a choice and is kept; only when none is given does speech fall back
    // to the displayed text, as the next line shows.
    EXPECT_EQ(VoiceAnswer(QStringLiteral("Hi"), {.spoken = QString()}).speech(), QString());
    EXPECT_EQ(VoiceAnswer(QStringLiteral("Hi")).speech(), QStringLiteral("Hi"));
}

TEST(VoiceAnswer, RowsCompareByContentNotIdentity) {
    const VoiceRow base(QStringLiteral("timer"), QStringLiteral("Focus"), QStringLiteral("25 min"),
                        QStringLiteral("12:00"), ToolID::timers);
    VoiceRow same = base;
    // The copy took over the id as well, so it needs a new one for the comparison to prove that
    // ids are ignored.
    same.id = QUuid::createUuid();
    EXPECT_EQ(base, same);
    // One copy for each field compared, each changed in just that field, so a field left out of
    // the comparison makes its own check fail.
    std::vector<VoiceRow> others(5, base);
    others[0].symbol = QStringLiteral("clock");
    others[1].title = QStringLiteral("Break");
    others[2].subtitle = QString(); // empty is not none
    others[3].value.reset();
    others[4].tool = ToolID::calendar;
    for (const VoiceRow& other : others)
        EXPECT_NE(base, other);
    VoiceRow none(std::nullopt, QStringLiteral("x"));
    VoiceRow empty(QString(), QStringLiteral("x"));
    // A symbol that is present but empty differs from no symbol at all, though neither holds any
    // text.
    EXPECT_NE(none, empty);
}

TEST(VoiceAnswer, ChipsAndSourcesCompareByCaseAndPayload) {
    EXPECT_EQ(VoiceChip::copy(QStringLiteral("a")), VoiceChip::copy(QStringLiteral("a")));
    // The payload is the same, so only the case can tell these two apart.
    EXPECT_NE(VoiceChip::copy(QStringLiteral("a")), VoiceChip::confirm(QStringLiteral("a")));
    const QUrl u(QStringLiteral("https://a.example"));
    EXPECT_EQ(VoiceChip::link(QStringLiteral("Join"), u), VoiceChip::link(QStringLiteral("Join"), u));
    // A link carries a title and an address, and a difference in either one is enough; the next
    // check varies the address.
    EXPECT_NE(VoiceChip::link(QStringLiteral("Join"), u), VoiceChip::link(QStringLiteral("Open"), u));
    EXPECT_NE(VoiceChip::link(QStringLiteral("Join"), u),
              VoiceChip::link(QStringLiteral("Join"), QUrl(QStringLiteral("https://b.example"))));
    EXPECT_EQ(VoiceChip::open(ToolID::todos), VoiceChip::open(ToolID::todos));
    EXPECT_NE(VoiceChip::open(ToolID::todos), VoiceChip::open(ToolID::timers));
    EXPECT_EQ(VoiceChip::undo(), VoiceChip::undo());
    EXPECT_NE(VoiceChip::undo(), VoiceChip::cancel());

    EXPECT_EQ(VoiceSource::user(), VoiceSource::user());
    EXPECT_EQ(VoiceSource::proactive(ProactiveMoment::battery),
              VoiceSource::proactive(ProactiveMoment::battery));
    EXPECT_NE(VoiceSource::proactive(ProactiveMoment::battery),
              VoiceSource::proactive(ProactiveMoment::diskLow));
    EXPECT_NE(VoiceSource::proactive(ProactiveMoment::battery), VoiceSource::user());
}
