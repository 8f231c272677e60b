// Calendar texts that may hold a call link: the host read from a link is
// the host Qt reads from it (or, for an international name, names no
// service that Qt's host does not), and only http and https links count.
#include "QuorvelKit/Calendar/MeetingLink.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

using QuorvelKit::MeetingLink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string host = MeetingLink::host(text);
    if (!host.empty()) {
        const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
        // The name Qt would look up: international names in their ASCII form.
        const std::string qtHost = url.host(QUrl::EncodeUnicode).toStdString();
        if (url.isValid() && !qtHost.empty()) {
            const bool ascii =
                std::all_of(host.begin(), host.end(), [](unsigned char c) { return c < 0x80; });
            // Qt writes an IP address in its canonical form ("022" is
            // "0.0.0.18", "[::0001]" is "::1").
            const bool numeric = qtHost.find(':') != std::string::npos ||
                                 std::all_of(qtHost.begin(), qtHost.end(),
                                             [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
            if (ascii && !numeric) {
                FUZZ_CHECK(qtHost == host);
            } else {
                // Qt maps a name with other letters (IDNA: case, width,
                // compatibility forms, ideographic dots) before it turns it
                // into ASCII, and rewrites IP addresses, so the spellings
                // differ. What counts is the service named: never one the
                // host Qt reaches is not.
                const std::string named = MeetingLink::service(text);
                FUZZ_CHECK(named == "Call" || named == MeetingLink::service("https://" + qtHost + "/"));
            }
        }
    }
    if (const auto link = MeetingLink::find({text, std::nullopt, text})) {
        const QUrl url(QString::fromStdString(*link));
        const QString scheme = url.scheme().toLower();
        FUZZ_CHECK(scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
        FUZZ_CHECK(!MeetingLink::host(*link).empty());
        const std::string named = MeetingLink::service(*link);
        FUZZ_CHECK(!named.empty());
        // A link whose host Qt cannot read (a label over 63 letters) opens
        // nowhere, so its name cannot mislead.
        const std::string qtHost = url.host(QUrl::EncodeUnicode).toStdString();
        if (url.isValid() && !qtHost.empty())
            FUZZ_CHECK(named == "Call" || named == MeetingLink::service("https://" + qtHost + "/"));
    }
    return 0;
}
