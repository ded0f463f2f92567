// The kernel object that studio obtains from zentil_getKernel and runs.
#pragma once

#include "host/kernel/session.h"
#include "runtime/dispatchable.h"

namespace host {

namespace KernelCode {
enum : int {
    setAppDirectory = 1000,
    setAppInstance = 2000,
    setAppIcon = 2100,
    setAppName = 2200,
    run = 92773, // command line, launcher callbacks -> exit code
};
}

class Kernel : public Dispatchable {
  public:
    virtual ~Kernel() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    const KernelIdentity &identity() const { return self; }

  private:
    KernelIdentity self;
};

} // namespace host
