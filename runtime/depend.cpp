// Dependent: viewers and the callbacks they receive.
#include "runtime/depend.h"

#include "runtime/std.h"

namespace {
// Keeps the viewers of an object and passes them its events. The list is made on the first add and
// deleted when the last viewer leaves, so a null pointer means nobody is watching.
constexpr int VIEWER_LIST_CAPACITY = 8;
}

int Dependent::addViewer(DependentViewer *viewer, int add) {
    if (viewer == nullptr)
        return 0;
    if (add) {
        if (viewers != nullptr) {
            int index = viewers->searchItem(viewer);
            // A repeated add changes nothing and sends no callback.
            if (index >= 0)
                return index;
        } else {
            viewers = new PtrList<DependentViewer>(VIEWER_LIST_CAPACITY);
        }
        viewers->addItem(viewer);
        viewer->viewerCallback(this, &classGuid, DependentCallback::viewerAdded, 0, 0, nullptr, 0);
        viewersChanged(viewer, 1);
        return 1;
    }
    if (viewers != nullptr) {
        viewers->removeItem(viewer);
        if (viewers->getNumItems() == 0) {
            delete viewers;
            viewers = nullptr;
        }
    }
    viewersChanged(viewer, 0);
    return 1;
}

void *Dependent::getInterface(const GUID &) {
    return nullptr;
}

void Dependent::viewersChanged(DependentViewer *, int) {}

void Dependent::sendEvent(const GUID *eventClassGuid, int event, intptr_t param, void *data, int dataLength) {
    const GUID *classguid = eventClassGuid != nullptr ? eventClassGuid : &classGuid;
    ASSERT_AT(*classguid != INVALID_GUID, "depend", 172);
    if (viewers == nullptr)
        return;
    // A copy is walked because a viewer may remove itself in its callback, and removing the last
    // one deletes the list.
    PtrListSnapshot<DependentViewer> snapshot(*viewers);
    for (DependentViewer *viewer : snapshot)
        viewer->viewerCallback(this, classguid, DependentCallback::event, event, param, data, dataLength);
}

Dependent::~Dependent() {
    if (viewers == nullptr)
        return;
    PtrListSnapshot<DependentViewer> snapshot(*viewers);
    // Derived parts are already destroyed, so viewers should use the pointer only to recognise the
    // object; getInterface now gives NULL.
    for (DependentViewer *viewer : snapshot)
        viewer->viewerCallback(this, &classGuid, DependentCallback::dependentDestroyed, 0, 0, nullptr, 0);
    delete viewers;
    viewers = nullptr;
}
