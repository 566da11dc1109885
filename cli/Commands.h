#pragma once
// The commands of `komba`. Each returns the process exit status: 0 success,
// 1 the command failed (its message was printed), 2 usage or connection error.
#include <cstdio>
#include <string>

#include "cli/Options.h"

namespace komba {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int RunCommand(const CliOptions& options, const char* executablePath, std::FILE* out,
               std::FILE* err);

struct FlowResult;

// Says why a read or send did not end in Done (unless the flow said it) and
// returns the exit status.
int ReportFlowFailure(const FlowResult& result, std::FILE* err);

}  // namespace komba
