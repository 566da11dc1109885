#pragma once
// The message the user sees when a step of the store's SQL fails. Only the
// failures a user can act on get a named box; a step that ends as expected
// gets none.
#include <optional>
#include <string>

namespace komba {

// Which call the step was: they word their messages differently.
enum class SqlStepKind { Execute, NextRow };

struct StepMessageText {
    std::string text;
    std::string caption;
};

// The box for a step of this kind that ended with SQLite's code; empty when
// none is shown.
std::optional<StepMessageText> StepMessage(SqlStepKind kind, int code);

}  // namespace komba
