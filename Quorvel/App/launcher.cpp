// `quorvel`: the command people and agent hooks run. A hook starts it for
// every agent event, so the relay runs here without the application's
// libraries; every other command line becomes the full application binary
// beside it, with the same words and the same process.
#include "Quorvel/App/AgentEventMode.h"
#include "Quorvel/App/EntryMode.h"
#include "Quorvel/Platform/Executables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv, argv + argc);
    if (Quorvel::entryMode(words) == Quorvel::EntryMode::agentEvent) {
        Quorvel::runAgentEvent(Quorvel::agentEventWords(words));
        return 0;
    }
    const std::string self = Quorvel::runningBinary();
    if (self.empty()) {
        std::fprintf(stderr, "quorvel: cannot find its own binary: %s\n", std::strerror(errno));
        return 127;
    }
    const std::string application = Quorvel::applicationBinaryBeside(self);
    execv(application.c_str(), argv);
    std::fprintf(stderr, "quorvel: cannot start %s: %s\n", application.c_str(), std::strerror(errno));
    return 127;
}
