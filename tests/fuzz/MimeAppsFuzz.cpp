// The desktop's default-applications list as the sign-in's scheme claim
// edits it: any bytes. The claimed default reads back, a second claim
// changes nothing, and every line that is not the type's own keeps its
// bytes and its place in the order.
#include "QuorvelKit/Base/MimeAppsList.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace QuorvelKit;

namespace {

constexpr std::string_view kType = "x-scheme-handler/q";
constexpr std::string_view kId = "q.desktop";

// Lines with their breaks, as the list is split.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, feed + 1 - start));
        start = feed + 1;
    }
}

bool namesTheType(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t'))
        key.remove_prefix(1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.remove_suffix(1);
    return key == kType;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view before(reinterpret_cast<const char*>(data), size);
    const std::string after = MimeAppsList::withDefault(before, kType, kId);
    FUZZ_CHECK(MimeAppsList::defaultFor(after, kType) == std::string(kId));
    FUZZ_CHECK(MimeAppsList::withDefault(after, kType, kId) == after);
    // The old lines in order in the new text, byte for byte (the last one
    // may have gained a break).
    const auto old = lines(before);
    const auto now = lines(after);
    std::size_t j = 0;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (namesTheType(old[i]) || (i + 1 == old.size() && old[i].empty())) continue;
        const bool last = i + 1 == old.size();
        while (j < now.size() && !(last ? now[j].starts_with(old[i]) : now[j] == old[i]))
            ++j;
        FUZZ_CHECK(j < now.size());
        ++j;
    }
    return 0;
}
