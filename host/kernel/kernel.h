// The kernel object that studio obtains from zentil_getKernel and runs.
#pragma once

#include "host/kernel/session.h"
#include "runtime/dispatchable.h"
#include "runtime/host_codes.h"

namespace host {

namespace KernelCode = ::KernelCode;

class Kernel : public Dispatchable {
  public:
    virtual ~Kernel() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    const KernelIdentity &identity() const { return self; }

  private:
    KernelIdentity self;
};

} // namespace host
