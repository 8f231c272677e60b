/*
 * Checks how a byte stream of server-sent events is cut into named events, and how the parser
 * stops when a line or an event grows too large. Each sample is fed whole and again byte by byte,
 * and both runs must agree. Bytes go in through feed, which appends finished events to the
 * caller's list, and finish delivers an event left open at the end.
 */
#include "QuorvelKit/Ask/AskEventStream.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using Event = AskEventStream::Event;

namespace {

std::vector<Event> wholeAndByteByByte(std::string_view bytes) {
    std::vector<Event> whole;
    AskEventStream a;
    a.feed(bytes, whole);
    a.finish(whole);
    // The same bytes one at a time give the same events: framing never
    // depends on where the network cut the stream.
    std::vector<Event> split;
    AskEventStream b;
    for (char c : bytes)
        b.feed(std::string_view(&c, 1), split);
    b.finish(split);
    EXPECT_EQ(whole, split);
    return whole;
}

} // namespace

TEST(AskEventStream, FramesEventsWhateverTheLineEndsAndCuts) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {"lf", "data: a\n\ndata: b\n\n", {{"message", "a"}, {"message", "b"}}},
        {"crlf", "data: a\r\n\r\ndata: b\r\n\r\n", {{"message", "a"}, {"message", "b"}}},
        {"cr", "data: a\r\rdata: b\r\r", {{"message", "a"}, {"message", "b"}}},
        {"multi-line data", "data: one\ndata:two\ndata:  three\n\n", {{"message", "one\ntwo\n three"}}},
        {"comments and ids", ": keep-alive\nid: 7\nretry: 10\ndata: x\n\n", {{"message", "x"}}},
        {"named event", "event: error\ndata: {}\n\n", {{"error", "{}"}}},
        {"empty event dropped", "event: ping\n\n\n", {}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "data: a\n\n",
         {{"message", "a"}}},
        {"no final blank line", "data: [DONE]", {{"message", "[DONE]"}}},
        {"field without colon", "data\n\n", {{"message", ""}}},
    };
    // An empty list of events is a real expectation here: an event with a name but no data lines
    // is dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wholeAndByteByByte(c.bytes), c.events);
    }
}

TEST(AskEventStream, StopsAtOverlongLinesAndEvents) {
    std::vector<Event> out;
    // The first number limits a line and the second the data of one event.
    AskEventStream lines(16, 64);
    // Six characters of field name plus ten digits make exactly 16, which still fits; "abc" in the
    // next call extends the same line to 19.
    EXPECT_EQ(lines.feed("data: 0123456789", out), AskEventStream::Status::ok);
    EXPECT_EQ(lines.feed("abc\n\n", out), AskEventStream::Status::lineTooLong);
    // The failure is lasting: even a valid event fed afterwards returns the same status and adds
    // nothing.
    EXPECT_EQ(lines.feed("data: late\n\n", out), AskEventStream::Status::lineTooLong);
    EXPECT_TRUE(out.empty());

    AskEventStream events(64, 10);
    // Each line is well below 64, but the joined data is 5 + 1 + 5 = 11 characters with the line
    // break, one over the limit of 10.
    EXPECT_EQ(events.feed("data: 12345\ndata: 67890\n\n", out), AskEventStream::Status::eventTooLarge);
    EXPECT_TRUE(out.empty());
}
