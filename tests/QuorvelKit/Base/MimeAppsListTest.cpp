/*
 * Checks how a default handler is set in and read from the text of a mimeapps.list, passed in and
 * returned as strings. One table compares the whole edited text, so a stray change anywhere fails
 * the row. Each result is then read back and edited again, which holds the reading and the writing
 * function to the same choice of group and line.
 */
#include "QuorvelKit/Base/MimeAppsList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MimeAppsList = QuorvelKit::MimeAppsList;

// The default is set in the last defaults group; every other byte of the
// list stays, whatever another program wrote there.
TEST(MimeAppsList, SetsTheDefaultAndKeepsEveryOtherByte) {
    const std::string ours = "x-scheme-handler/q=q.desktop";
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // New lines take the break the list already uses, and a missing final break is added first. A
    // blank line before the next group stays above the new entry. With a lone \r the header and
    // the entry are one line, which is no group header, so a new group is appended.
    const std::vector<Case> cases = {
        {"no list", "", "[Default Applications]\n" + ours + "\n"},
        {"no defaults group, no final break", "[Added Associations]\ntext/plain=a.desktop;",
         "[Added Associations]\ntext/plain=a.desktop;\n[Default Applications]\n" + ours + "\n"},
        {"text that is not UTF-8 and CRLF breaks",
         "[Added Associations]\r\ntext/plain=caf\xE9.desktop;\r\n[Default Applications]\r\n"
         "image/png=\xFF\xFE.desktop\r\n",
         "[Added Associations]\r\ntext/plain=caf\xE9.desktop;\r\n[Default Applications]\r\n"
         "image/png=\xFF\xFE.desktop\r\n" +
             ours + "\r\n"},
        {"the group's end is before the next group",
         "[Default Applications]\na=b\n\n[Added Associations]\nc=d\n",
         "[Default Applications]\na=b\n\n" + ours + "\n[Added Associations]\nc=d\n"},
        {"an earlier default replaced, spaces around = ignored",
         "[Default Applications]\r\nx-scheme-handler/q = old.desktop;\r\nz=\x80\r\n",
         "[Default Applications]\r\n" + ours + "\r\nz=\x80\r\n"},
        {"the type in another group untouched; the last defaults group counts",
         "[Default Applications]\nx-scheme-handler/q=first.desktop\n[Added Associations]\n"
         "x-scheme-handler/q=other.desktop\n [Default Applications] \nk=v",
         "[Default Applications]\nx-scheme-handler/q=first.desktop\n[Added Associations]\n"
         "x-scheme-handler/q=other.desktop\n [Default Applications] \nk=v\n" +
             ours + "\n"},
        {"a key that only starts with the type", "[Default Applications]\nx-scheme-handler/qq=a\n",
         "[Default Applications]\nx-scheme-handler/qq=a\n" + ours + "\n"},
        {"a lone carriage return is no break", "[Default Applications]\rx-scheme-handler/q=a\n",
         "[Default Applications]\rx-scheme-handler/q=a\n[Default Applications]\n" + ours + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string after = MimeAppsList::withDefault(c.before, "x-scheme-handler/q", "q.desktop");
        EXPECT_EQ(after, c.after);
        // In the row with two defaults groups, the first still names first.desktop, so reading
        // must also go by the last.
        EXPECT_EQ(MimeAppsList::defaultFor(after, "x-scheme-handler/q"), "q.desktop");
        // Setting the same default again changes nothing, so repeated calls do not pile up lines.
        EXPECT_EQ(MimeAppsList::withDefault(after, "x-scheme-handler/q", "q.desktop"), after);
    }
    // Of several handlers in one entry, the first is the default.
    EXPECT_EQ(MimeAppsList::defaultFor("[Default Applications]\nt=a.desktop;b.desktop;\n", "t"), "a.desktop");
    EXPECT_EQ(MimeAppsList::defaultFor("[Added Associations]\nt=a.desktop\n", "t"), std::nullopt);
}
