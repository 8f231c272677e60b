// Calendar texts that may hold a call link: the host read from a found
// link is the host Qt reads from it, and only http and https links count.
#include "QuorvelKit/Calendar/MeetingLink.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QUrl>

#include <cstdint>
#include <string>
#include <string_view>

using QuorvelKit::MeetingLink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string host = MeetingLink::host(text);
    if (!host.empty()) {
        const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty()) FUZZ_CHECK(url.host().toStdString() == host);
    }
    if (const auto link = MeetingLink::find({text, std::nullopt, text})) {
        const QUrl url(QString::fromStdString(*link));
        const QString scheme = url.scheme().toLower();
        FUZZ_CHECK(scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
        FUZZ_CHECK(!MeetingLink::host(*link).empty());
        FUZZ_CHECK(!MeetingLink::service(*link).empty());
    }
    return 0;
}
