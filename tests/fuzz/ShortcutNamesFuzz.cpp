// Folder entry names and the texts the assistant reads aloud or matches:
// the first line is what was said, the rest are shortcut names as the
// folder gives them. Nothing crashes, matching offers only listed names,
// and speech text keeps no digits.
#include "QuorvelKit/Shortcuts/ShortcutNames.h"
#include "QuorvelKit/Voice/SpokenText.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0; // names are short; the edit distance is quadratic
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at <= input.size()) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        lines.emplace_back(input.substr(at, end - at));
        at = end + 1;
    }
    const std::string spoken = lines.front();
    std::vector<std::string> names;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (ShortcutNames::acceptable(lines[i])) names.push_back(lines[i]);
    names = ShortcutNames::sorted(names);

    const auto match = VoiceSkillMath::matchShortcut(spoken, names);
    FUZZ_CHECK(match.closest.size() <= 3);
    if (match.match) FUZZ_CHECK(std::find(names.begin(), names.end(), *match.match) != names.end());
    for (const auto& n : match.closest)
        FUZZ_CHECK(std::find(names.begin(), names.end(), n) != names.end());

    for (const auto& n : names) {
        (void)ShortcutNames::symbol(n);
        FUZZ_CHECK(!ShortcutNames::initial(n).empty());
    }
    (void)ShortcutNames::filtered(names, spoken);
    (void)VoiceSkillMath::clipQuery(spoken);
    (void)VoiceSkillMath::topProcess(input);
    (void)VoiceSkillMath::clip(input, 40);

    const std::string speech = SpokenText::normalize(spoken);
    FUZZ_CHECK(std::none_of(speech.begin(), speech.end(), [](char c) { return c >= '0' && c <= '9'; }));
    return 0;
}
