// CfgItem: a named group of attributes that the host's settings pages list, read and write by name.
#pragma once

#include "runtime/attribute.h"
#include "runtime/depend.h"
#include "runtime/multimap.h"
#include "runtime/ptrlist.h"
#include "runtime/runtime_string.h"

// Told when a registered attribute of an item changes.
class AttributeCallback {
  public:
    virtual void onAttributeChanged(Attribute *attribute) = 0;
    virtual ~AttributeCallback() = default;
};

class CfgItem : public Dispatchable, public Dependent {
  public:
    CfgItem(const char *name = nullptr, const GUID &guid = INVALID_GUID);

    // Answers the CfgItem messages (CfgItemCode).
    int dispatch(int message, void *result, void **arguments, int argumentCount) final;
    virtual void onMessage610(int value1, int value2);
    virtual void onMessage620(int value);
    virtual int getNumChildren();
    virtual CfgItem *enumChild(int n);
    virtual GUID getParentGuid();
    // Sends registerCfgItem / deregisterCfgItem for every child.
    virtual void onRegister();
    virtual void onDeregister();
    // Sends event 300 with the attribute's name, then runs the attribute's callbacks in order.
    virtual void attributeChanged(Attribute *attribute);
    // Lets each child drop its attributes, then removes its own (each sends event 200).
    ~CfgItem() override;

    // This item for CFGITEM_EVENT_CLASS_GUID, NULL otherwise.
    void *getInterface(const GUID &classGuid) override;

    // 1 when added, 0 when already present.
    int registerAttribute(Attribute *attribute, AttributeCallback *callback = nullptr);
    int deregisterAttribute(Attribute *attribute);
    // Adds a change callback for a registered attribute.
    void addCallback(Attribute *attr, AttributeCallback *acb);
    // Children are not owned; the item announces them to the host at 500/510.
    void addChild(CfgItem *child);
    void removeChild(CfgItem *child);

    void setName(const char *text) { name.setValue(text); }
    const char *getName() const { return name.getValue(); }
    void setGuid(const GUID &value) { guid = value; }
    const GUID &getGuid() const { return guid; }
    void setParentGuid(const GUID &value) { parentGuid = value; }
    // By name, ignoring case; NULL when none.
    Attribute *getAttribute(const char *attributeName) const;
    int getNumAttributes() const { return attributes.getNumItems(); }
    Attribute *enumAttribute(int i) const { return attributes.enumItem(i); }

    // The Dispatchable that crosses the boundary for this item.
    Dispatchable *asDispatchable() { return this; }

    // Removes every attribute (each sends event 200).
    void dropAttributes();

  private:
    String name;
    PtrList<Attribute> attributes;
    MultiMap<Attribute, AttributeCallback> callbacks;
    PtrList<CfgItem> children;
    String xmlText;
    GUID guid;
    GUID parentGuid = INVALID_GUID;
};
