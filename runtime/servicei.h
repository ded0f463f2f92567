// Service factories (multi and single), and ServiceEnumerator for finding the host's services.
#pragma once

#include "runtime/dispatchable.h"
#include "runtime/host_codes.h"
#include "runtime/ptrlist.h"
#include "runtime/std.h"

class ServiceFactory : public Dispatchable {
  public:
    ServiceFactory(int32_t serviceType, const char *serviceName, const GUID &guid = INVALID_GUID)
        : guid(guid), serviceType(serviceType), serviceName(serviceName) {}

    // Answers the factory messages (ServiceFactoryCode).
    int dispatch(int message, void *result, void **arguments, int argumentCount) final;
    virtual ~ServiceFactory() = default;
    virtual int32_t getServiceType() { return serviceType; }
    virtual const char *getServiceName() { return serviceName; }
    virtual GUID getGuid() { return guid; }
    // newService, then lockService (host 404) with this factory and the instance.
    virtual Dispatchable *getInterface();
    virtual int releaseInterface(Dispatchable *instance) { return delService(instance); }
    virtual int slot7() { return 0; }
    virtual int slot8(int, int, int) { return 0; }
    virtual Dispatchable *newService() = 0;
    virtual int delService(Dispatchable *instance) = 0;

  protected:
    GUID guid;

  private:
    int32_t serviceType;
    const char *serviceName;
};

// Makes a new T on every request and owns the live ones.
template <class T> class MultiServiceFactory : public ServiceFactory {
  public:
    using ServiceFactory::ServiceFactory;
    ~MultiServiceFactory() override {
        for (int i = 0; i < instances.getNumItems(); i++)
            delete static_cast<T *>(instances.enumItem(i));
        instances.removeAll();
    }

    Dispatchable *newService() override {
        T *service = new T();
        Dispatchable *instance = service;
        instances.addItem(instance);
        return instance;
    }
    // 0 for an instance this factory did not make.
    int delService(Dispatchable *instance) override {
        if (instance == nullptr || !instances.haveItem(instance))
            return 0;
        instances.removeItem(instance);
        delete static_cast<T *>(instance);
        return 1;
    }
    int getNumInstances() const { return instances.getNumItems(); }

  private:
    PtrList<Dispatchable> instances;
};

// Hands out the one instance made with the factory, counting the references.
template <class T> class SingleServiceFactory : public ServiceFactory {
  public:
    SingleServiceFactory(int32_t serviceType, const char *serviceName, const GUID &guid = INVALID_GUID)
        : SingleServiceFactory(serviceType, serviceName, new T(), guid) {}
    // Takes ownership of instance.
    SingleServiceFactory(int32_t serviceType, const char *serviceName, T *instance,
                         const GUID &guid = INVALID_GUID)
        : ServiceFactory(serviceType, serviceName, guid), singleService(instance) {}
    ~SingleServiceFactory() override { delete singleService; }

    Dispatchable *newService() override {
        ASSERT_AT(singleService != NULL, "servicei", 130);
        refcount++;
        return singleService;
    }
    int delService(Dispatchable *instance) override {
        ASSERT_TEXT(instance == static_cast<Dispatchable *>(singleService),
                    "static_cast<SERVICE*>(service) == singleService", nullptr, "servicei", 135);
        refcount--;
        ASSERT_AT(refcount >= 0, "servicei", 137);
        return 1;
    }
    T *getSingleService() const { return singleService; }
    int getRefcount() const { return refcount; }

  private:
    T *singleService;
    int32_t refcount = 0;
};

// Walks the factories of a type and answers the first instance the filter accepts.
class ServiceEnumerator {
  public:
    explicit ServiceEnumerator(int32_t type = ServiceType::none) : type(type) {}
    virtual ~ServiceEnumerator() = default;

    // The next accepted instance (taken with message 300 and claimService), or NULL at the end.
    // Rejected instances are given back with releaseService.
    Dispatchable *next();
    void reset() { index = 0; }

  protected:
    // Accepts every instance unless overridden.
    virtual bool testService(Dispatchable *instance);

  private:
    int32_t type;
    int index = 0;
};

// Takes the instance of a factory the client found: factory message 300, then claimService.
Dispatchable *takeServiceInstance(Dispatchable *factory);
