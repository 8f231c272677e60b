/*
 * Turns the command line into words and lets dispatchEntry choose among three actions, whose
 * result becomes the exit code. The application gets the original `argc` by reference, which Qt
 * requires to stay valid while it runs.
 */
#include "Quorvel/App/AgentEventMode.h"
#include "Quorvel/App/AppDelegate.h"
#include "Quorvel/App/EntryDispatch.h"
#include "Quorvel/Features/Voice/VoiceKey.h"

#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv) {
    std::vector<std::string> words(argv, argv + argc);
    Quorvel::EntryActions actions;
    actions.runAgentEvent = [](const std::vector<std::string>& rest) { Quorvel::runAgentEvent(rest); };
    actions.saveVoiceKey = [](const QString& key) { return Quorvel::saveVoiceKey(key); };
    actions.runApplication = [&] { return Quorvel::runApplication(argc, argv); };
    return Quorvel::dispatchEntry(words, std::cin, std::cout, actions, STDIN_FILENO);
}
