// Dependent: an object others can watch; DependentViewer: the watcher's interface.
#pragma once

#include "runtime/dispatchable.h"
#include "runtime/host_codes.h"
#include "runtime/ptrlist.h"

class Dependent;

// A viewer's first virtual operation receives every callback of the dependents it watches:
// DependentCallback::viewerAdded, dependentDestroyed (classGuid: the dependent's own class) and
// event (classGuid: the event's class, param1 the event code, param2 its parameter, ptr its data).
class DependentViewer {
  public:
    virtual int viewerCallback(Dependent *dependent, const GUID *classGuid, int cb, intptr_t param1,
                               intptr_t param2, void *ptr, int ptrLength) = 0;

  protected:
    ~DependentViewer() = default;
};

class Dependent {
  public:
    explicit Dependent(const GUID &classGuid = INVALID_GUID) : classGuid(classGuid) {}
    Dependent(const Dependent &) = delete;
    Dependent &operator=(const Dependent &) = delete;

    // add 1: adds viewer (NULL gives 0; a viewer already present gives its index) and sends it
    // callback 0. add 0: removes one occurrence. Answers 1 (or the index).
    virtual int addViewer(DependentViewer *viewer, int add);
    // The object behind this dependent for an interface class, or NULL.
    virtual void *getInterface(const GUID &classGuid);
    // Sends callback 100 to every viewer.
    virtual ~Dependent();
    virtual void viewersChanged(DependentViewer *viewer, int added);

    // Sends callback 1000 to every viewer (a snapshot of them). A NULL class means this object's own.
    void sendEvent(const GUID *eventClassGuid, int event, intptr_t param = 0, void *data = nullptr,
                   int dataLength = 0);

    int getNumViewers() const { return viewers == nullptr ? 0 : viewers->getNumItems(); }
    const GUID &getClassGuid() const { return classGuid; }

  protected:
    PtrList<DependentViewer> *viewers = nullptr;
    GUID classGuid;
};
