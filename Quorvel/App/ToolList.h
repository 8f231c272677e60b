#pragma once

namespace Quorvel {

class ToolRegistry;

// Puts every tool this build has into `registry`, one line per tool, in the
// order their launch steps run.
void installTools(ToolRegistry& registry);

} // namespace Quorvel
