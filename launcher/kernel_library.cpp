// Loading the host kernel by absolute path, never through a search path another folder could shadow.
#include "launcher/kernel_library.h"

namespace {

using GetKernelFunction = Dispatchable *(*)(void *);

} // namespace

Dispatchable *KernelLibrary::load(const std::string &programFolder) {
    // Gives back a library held from an earlier load before its handle is overwritten.
    unload();
    std::string path = programFolder + "/libzentil.so";
    // A copy found here is released by unload in the same way as one loaded below.
    module = platform::findLoadedLibrary(path.c_str());
    if (module == nullptr)
        module = platform::loadLibrary(path.c_str());
    if (module == nullptr) {
        errorText = "cannot load the host kernel " + path + ": " + platform::lastLibraryError();
        return nullptr;
    }
    auto getKernel = reinterpret_cast<GetKernelFunction>(platform::findSymbol(module, "zentil_getKernel"));
    if (getKernel == nullptr) {
        errorText = "the host kernel " + path + " has no export zentil_getKernel";
        unload();
        return nullptr;
    }
    // The kernel's code lives in the library, so the returned pointer must not be used after
    // unload or once this object is destroyed.
    Dispatchable *kernel = getKernel(nullptr);
    if (kernel == nullptr) {
        errorText = "the host kernel " + path + " gave no kernel object";
        unload();
        return nullptr;
    }
    return kernel;
}

void KernelLibrary::unload() {
    platform::unloadLibrary(module);
    // Keeps the destructor from releasing the same handle again after an explicit unload.
    module = nullptr;
}
