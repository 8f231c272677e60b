#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class TodoStore;

// The To-dos tool and its Home card.
ToolModule todosModule(TodoStore& store);

} // namespace Quorvel
