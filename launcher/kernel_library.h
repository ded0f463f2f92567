// The host kernel library libzentil.so, loaded from the program's folder for the duration of run.
#pragma once

#include "platform/dynlib/dynamic_library.h"
#include "runtime/dispatchable.h"

#include <string>

class KernelLibrary {
  public:
    KernelLibrary() = default;
    KernelLibrary(const KernelLibrary &) = delete;
    KernelLibrary &operator=(const KernelLibrary &) = delete;
    ~KernelLibrary() { unload(); }

    // Loads <programFolder>/libzentil.so (or takes the copy already loaded from there) and gets the
    // kernel object from its export zentil_getKernel(NULL). Returns the kernel, or nullptr with the
    // reason in error().
    Dispatchable *load(const std::string &programFolder);

    void unload();

    const std::string &error() const { return errorText; }

  private:
    platform::ModuleHandle module = nullptr;
    std::string errorText;
};
