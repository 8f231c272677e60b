/*
 * Finds video call links in the free text of invitations, names the service behind a link and
 * decides when a call may be joined. Searching needs both a known host and, for some services, a
 * path that leads to a call, while naming a service goes by the host alone. The host reader covers
 * the address forms on which such a comparison depends: user names, ports, letter case and
 * bracketed IPv6. Most checks are tables, and a failing row prints its own text or address.
 */
#include "QuorvelKit/Calendar/MeetingLink.h"
#include <gtest/gtest.h>

#include <utility>

using namespace QuorvelKit;

TEST(MeetingLink, FindsLinksInInvitationTexts) {
    // A found link is returned as written, upper case included, but without the punctuation or
    // quote that closes it in the text. The right host isn't enough: a Zoom recording and a Teams
    // channel are refused because their paths don't open a call.
    const struct {
        const char* text;
        const char* link; // nullptr: none
    } cases[] = {
        {"Join Zoom Meeting\nhttps://us02web.zoom.us/j/81234567890?pwd=abcDEF123\n\nMeeting ID: 812 3456 "
         "7890",
         "https://us02web.zoom.us/j/81234567890?pwd=abcDEF123"},
        {"Personal room: https://zoom.us/my/jane.doe.", "https://zoom.us/my/jane.doe"},
        {"Webinar https://zoom.us/w/99887766, see you", "https://zoom.us/w/99887766"},
        {"Recording at https://zoom.us/rec/share/abc", nullptr},
        {"Google Meet joining info\nVideo call link: https://meet.google.com/abc-defg-hij\nOr dial: +1 555",
         "https://meet.google.com/abc-defg-hij"},
        {"<a "
         "href=\"https://teams.microsoft.com/l/meetup-join/19%3ameeting_X%40thread.v2/"
         "0?context=%7b%7d\">Click "
         "here</a>",
         "https://teams.microsoft.com/l/meetup-join/19%3ameeting_X%40thread.v2/0?context=%7b%7d"},
        {"https://teams.microsoft.com/l/channel/19%3a", nullptr},
        {"Teams (personal): https://teams.live.com/meet/9356012345678;",
         "https://teams.live.com/meet/9356012345678"},
        {"Webex: https://acme.my.webex.com/meet/jdoe", "https://acme.my.webex.com/meet/jdoe"},
        {"(https://whereby.com/team-standup)", "https://whereby.com/team-standup"},
        {"'https://facetime.apple.com/join#v=1&p=AbC'", "https://facetime.apple.com/join#v=1&p=AbC"},
        {"https://facetime.apple.com/join", "https://facetime.apple.com/join"},
        {"HTTPS://MEET.GOOGLE.COM/XYZ-ABCD-EFG", "HTTPS://MEET.GOOGLE.COM/XYZ-ABCD-EFG"},
        // Lookalike hosts are no meeting hosts.
        {"https://evilzoom.us/j/123", nullptr},
        {"https://zoom.us.attacker.example/j/123", nullptr},
        {"https://meet.google.com.evil.example/abc", nullptr},
        {"ftp://zoom.us/j/123", nullptr},
        {"javascript://meet.google.com/%0Aalert(1)", nullptr},
        {"Room 4, second floor", nullptr},
    };
    for (const auto& c : cases) {
        // The search takes a list of optional texts, so each row is wrapped as a list of one.
        const auto found = MeetingLink::find({std::string(c.text)});
        if (c.link) {
            // ASSERT, because the next line dereferences the result.
            ASSERT_TRUE(found) << c.text;
            EXPECT_EQ(*found, c.link);
        } else {
            EXPECT_FALSE(found) << c.text << " -> " << found.value_or("");
        }
    }
}

TEST(MeetingLink, TakesTheFirstTextWithACallLink) {
    // Texts are tried in order. The missing one is skipped, and the agenda address doesn't end the
    // search, since it is a link but not to a call.
    const auto found =
        MeetingLink::find({std::nullopt, std::string("https://example.com/agenda"), std::string(""),
                           std::string("Notes: https://meet.google.com/aaa-bbbb-ccc")});
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "https://meet.google.com/aaa-bbbb-ccc");
    EXPECT_FALSE(MeetingLink::find({}));
}

TEST(MeetingLink, NamesServicesByExactHostOrSubdomain) {
    // Subdomains count for Zoom and Webex, but Meet needs its exact host, so x.meet.google.com
    // falls back to "Call". notzoom.us shows that the match must begin at a dot, not merely at the
    // end of the name. User name, port and letter case make no difference.
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"https://zoom.us/j/1", "Zoom"},
        {"https://us02web.zoom.us/j/1", "Zoom"},
        {"https://notzoom.us/j/1", "Call"},
        {"https://meet.google.com/x", "Meet"},
        {"https://x.meet.google.com/x", "Call"},
        {"https://teams.microsoft.com/l/meetup-join/x", "Teams"},
        {"https://teams.live.com/meet/1", "Teams"},
        {"https://teams.example.com/x", "Call"},
        {"https://acme.webex.com/meet/x", "Webex"},
        {"https://whereby.com/room", "Whereby"},
        {"https://facetime.apple.com/join", "FaceTime"},
        {"https://user@ZOOM.US:443/j/1", "Zoom"},
        {"mailto:someone@zoom.us", "Call"},
        {"", "Call"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingLink::service(c.url), c.name) << c.url;
}

TEST(MeetingLink, ReadsTheHostOfWebAddressesOnly) {
    // Only http and https addresses yield a host. It comes back in lower case, without user name,
    // password or port, and an IPv6 address loses its brackets. A bracket that is never closed
    // makes the address unreadable.
    const std::pair<const char*, const char*> cases[] = {
        {"https://US02web.Zoom.us/j/1?pwd=x", "us02web.zoom.us"},
        {"http://user:pw@zoom.us:8443/j/1", "zoom.us"},
        {"https://[::1]:8080/j/1", "::1"},
        {"https://[FE80::1]/x", "fe80::1"},
        {"https://[::1/x", ""},
        {"ftp://zoom.us/j/1", ""},
        {"zoom.us/j/1", ""},
    };
    for (const auto& [url, host] : cases)
        EXPECT_EQ(MeetingLink::host(url), host) << url;
}

TEST(MeetingLink, JoinTimeRunsFromTenMinutesBeforeUntilTheEnd) {
    // The meeting lasts from 36,000 to 39,600, and the last argument is the lead in seconds.
    // Joining is therefore open from 35,400, which is included, up to 39,600, which is not.
    const Date start = Date::fromUnix(36000), end = Date::fromUnix(39600);
    EXPECT_FALSE(MeetingLink::isJoinTime(start, end, start.adding(-601), 600));
    EXPECT_TRUE(MeetingLink::isJoinTime(start, end, start.adding(-600), 600));
    EXPECT_TRUE(MeetingLink::isJoinTime(start, end, end.adding(-0.001), 600));
    EXPECT_FALSE(MeetingLink::isJoinTime(start, end, end, 600));
}
