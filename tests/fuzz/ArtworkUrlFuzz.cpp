// The artwork address a media player announces: a web address is allowed
// only over https to the allowed host (or its subdomains), a file address
// only as the local path Qt reads from it (where Qt can hold that path).
#include "QuorvelKit/Base/Utf8Text.h"
#include "QuorvelKit/Media/MprisReading.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QUrl>

#include <cstdint>
#include <string_view>

using QuorvelKit::ArtworkSource;
namespace Utf8Text = QuorvelKit::Utf8Text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ArtworkSource source = ArtworkSource::classify(text, "scdn.example");
    if (source.kind == ArtworkSource::Kind::refused) return 0;
    const QUrl url(QString::fromUtf8(text.data(), qsizetype(text.size())), QUrl::StrictMode);
    if (source.kind == ArtworkSource::Kind::web) {
        // What is fetched is what Qt reads: https, to the allowed host.
        FUZZ_CHECK(url.isValid());
        FUZZ_CHECK(url.scheme() == QStringLiteral("https"));
        const QString host = url.host();
        FUZZ_CHECK(host == QStringLiteral("scdn.example") || host.endsWith(QStringLiteral(".scdn.example")));
        FUZZ_CHECK(url.userInfo().isEmpty());
    } else {
        FUZZ_CHECK(!source.path.empty() && source.path[0] == '/');
        FUZZ_CHECK(source.path.find('\0') == std::string::npos);
        // A Linux file name is bytes and the path read is exactly the bytes
        // the address spells ("%88" included), while Qt holds the path as
        // text and puts U+FFFD in place of bytes that are not UTF-8. So the
        // two agree once the path read goes through that same conversion.
        // Qt reads text only: an address that is not UTF-8 (which a bus
        // string never is) has no reading of Qt's to compare with.
        if (Utf8Text::isValid(text) && url.isValid() && url.isLocalFile() && url.host().isEmpty())
            FUZZ_CHECK(url.toLocalFile() ==
                       QString::fromUtf8(source.path.data(), qsizetype(source.path.size())));
    }
    return 0;
}
