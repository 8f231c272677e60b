// The version recorded at the last launch is read back from the defaults
// file, which the user can edit: any text must compare without a crash, and
// the order must stay an order (antisymmetric, reflexive) so the notes due
// are never picked from a contradiction.
#include "QuorvelKit/FirstRun/ReleaseNotes.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The input is two versions split at the first newline.
    const std::size_t cut = text.find('\n');
    const std::string_view a = text.substr(0, cut);
    const std::string_view b =
        cut == std::string_view::npos ? std::string_view("1.0.2") : text.substr(cut + 1);
    const int ab = ReleaseNotes::compare(a, b);
    FUZZ_CHECK(ab >= -1 && ab <= 1);
    FUZZ_CHECK(ReleaseNotes::compare(b, a) == -ab);
    FUZZ_CHECK(ReleaseNotes::compare(a, a) == 0);
    const auto due = ReleaseNotes::toShow(b, std::string(a), true, ReleaseNotes::all());
    for (const auto& note : due) {
        FUZZ_CHECK(ReleaseNotes::compare(note.version, a) > 0);
        FUZZ_CHECK(ReleaseNotes::compare(note.version, b) <= 0);
    }
    return 0;
}
