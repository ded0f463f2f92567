// The callbacks object the launcher hands the kernel with the run message.
#pragma once

#include "runtime/dispatchable.h"

// Answers message 1000 (one argument) and 2000 (three arguments) with the result 1; every other
// message, or one of these with another number of arguments, is not known.
class LauncherCallbacks final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
};
