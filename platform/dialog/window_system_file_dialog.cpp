// The file dialogs of the window system module. They need its running event loop, so while the
// module is not loaded they are not available.
#include "platform/dialog/dialog_backends.h"
#include "platform/window/window_backend.h"

namespace platform {

bool windowSystemDialogsAvailable() {
    WindowBackend *backend = loadedWindowBackend();
    return backend != nullptr && backend->dialogsAvailable();
}

FolderChoice windowSystemChooseFolder(const FolderRequest &request) {
    return activeWindowBackend().chooseFolder(request);
}

std::string windowSystemChooseSaveFile(const SaveRequest &request) {
    return activeWindowBackend().chooseSaveFile(request);
}

} // namespace platform
