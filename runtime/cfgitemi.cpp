// CfgItem: attributes by name for the host's settings pages, and the item's change events.
#include "runtime/cfgitemi.h"

#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"
#include "runtime/std.h"

namespace {

// Serves an item's attributes to the host through dispatch, which finds them by name, and reports
// changes to two audiences: viewers watching the item as a Dependent, and callbacks kept per
// attribute. An attribute enters the list before its arrival is announced and leaves it before its
// removal is. The destructor uses the same removal path.
constexpr const char *MODULE = "cfgitemi";

// Event data: the attribute's name with its terminator.
void *nameData(Attribute *attribute) {
    // The cast only satisfies sendEvent's void pointer; viewers get the attribute's own name, not
    // a copy, and must not write to it.
    return const_cast<char *>(attribute->getName());
}
// Counts the terminator, so a name of 6 characters gives 7.
int nameLength(Attribute *attribute) {
    return STRLEN(attribute->getName()) + 1;
}

} // namespace

CfgItem::CfgItem(const char *name, const GUID &guid) : name(name), guid(guid) {}

// The Dependent base is destroyed after this body, so this item's viewers are still listed and
// hear of each removal. Children are touched here, so one that dies earlier must first be taken
// out with removeChild.
CfgItem::~CfgItem() {
    PtrListSnapshot<CfgItem> snapshot(children);
    for (CfgItem *child : snapshot)
        child->dropAttributes();
    dropAttributes();
}

void CfgItem::dropAttributes() {
    // Index 0 is taken anew each round because deregisterAttribute shrinks the list; three
    // attributes take three rounds.
    while (attributes.getNumItems() > 0)
        deregisterAttribute(attributes.enumItem(0));
}

int CfgItem::dispatch(int message, void *result, void **arguments, int argumentCount) {
    auto text = [&](int i) { return dispatchArgument<const char *>(arguments, argumentCount, i); };
    auto integer = [&](int i) { return dispatchArgument<int32_t>(arguments, argumentCount, i); };
    switch (message) {
    case CfgItemCode::getName:
        dispatchResult<const char *>(result, getName());
        return 1;
    case CfgItemCode::getGuid:
        dispatchResult<GUID>(result, guid);
        return 1;
    case CfgItemCode::getNumAttributes:
        dispatchResult<int32_t>(result, attributes.getNumItems());
        return 1;
    case CfgItemCode::enumAttribute: {
        Attribute *attribute = attributes.enumItem(integer(0));
        dispatchResult<const char *>(result, attribute != nullptr ? attribute->getName() : nullptr);
        return 1;
    }
    case CfgItemCode::getDependencyPtr:
        dispatchResult<Dependent *>(result, this);
        return 1;
    case CfgItemCode::getNumChildren:
        dispatchResult<int32_t>(result, getNumChildren());
        return 1;
    case CfgItemCode::enumChild: {
        CfgItem *child = enumChild(integer(0));
        dispatchResult<Dispatchable *>(result, child);
        return 1;
    }
    case CfgItemCode::getParentGuid:
        dispatchResult<GUID>(result, getParentGuid());
        return 1;
    case CfgItemCode::onRegister:
        onRegister();
        return 1;
    case CfgItemCode::onDeregister:
        onDeregister();
        return 1;
    case CfgItemCode::getXmlText:
        dispatchResult<const char *>(result, xmlText.getValue());
        return 1;
    case CfgItemCode::twoIntegers:
        onMessage610(integer(0), integer(1));
        return 1;
    case CfgItemCode::oneInteger:
        onMessage620(integer(0));
        return 1;
    case CfgItemCode::getAttributeType: {
        Attribute *attribute = getAttribute(text(0));
        dispatchResult<int32_t>(result, attribute != nullptr ? attribute->getAttributeType() : 0);
        return 1;
    }
    case CfgItemCode::getAttributeConfigGroup: {
        Attribute *attribute = getAttribute(text(0));
        dispatchResult<const char *>(result, attribute != nullptr ? attribute->getConfigGroup() : nullptr);
        return 1;
    }
    case CfgItemCode::getDataLen: {
        Attribute *attribute = getAttribute(text(0));
        dispatchResult<int32_t>(result, attribute != nullptr ? attribute->getDataLen() : -1);
        return 1;
    }
    case CfgItemCode::getData: {
        Attribute *attribute = getAttribute(text(0));
        char *buffer = dispatchArgument<char *>(arguments, argumentCount, 1);
        dispatchResult<int32_t>(result, attribute != nullptr ? attribute->getData(buffer, integer(2)) : -1);
        return 1;
    }
    case CfgItemCode::setData: {
        Attribute *attribute = getAttribute(text(0));
        if (attribute == nullptr) {
            dispatchResult<int32_t>(result, -1);
            return 1;
        }
        // Stored and announced here, then this item is told once (not again through the attribute).
        int stored = attribute->storeAndAnnounce(text(1));
        if (stored)
            attributeChanged(attribute);
        dispatchResult<int32_t>(result, stored);
        return 1;
    }
    default:
        // 0 tells the caller that the code was not handled; every case above gives 1, even when
        // the attribute was not found.
        return 0;
    }
}

void CfgItem::onMessage610(int, int) {}

void CfgItem::onMessage620(int) {}

int CfgItem::getNumChildren() {
    return children.getNumItems();
}

CfgItem *CfgItem::enumChild(int n) {
    return children.enumItem(n);
}

GUID CfgItem::getParentGuid() {
    return parentGuid;
}

void CfgItem::onRegister() {
    if (api == nullptr)
        return;
    // Walks a copy, so the loop holds even if a host call leads back to addChild or removeChild on
    // this item.
    PtrListSnapshot<CfgItem> snapshot(children);
    for (CfgItem *child : snapshot)
        api->registerCfgItem(child);
}

void CfgItem::onDeregister() {
    if (api == nullptr)
        return;
    PtrListSnapshot<CfgItem> snapshot(children);
    for (CfgItem *child : snapshot)
        api->deregisterCfgItem(child);
}

void CfgItem::attributeChanged(Attribute *attribute) {
    if (attribute == nullptr)
        return;
    // The class is passed explicitly because the constructor gives Dependent no class of its own,
    // and sendEvent asserts on INVALID_GUID.
    sendEvent(&CFGITEM_EVENT_CLASS_GUID, CfgItemEvent::attributeChanged, 0, nameData(attribute),
              nameLength(attribute));
    // The callbacks are copied out first, so one that adds or drops callbacks while running does
    // not shift the index n under the loop. A callback dropped during the run is still called this
    // time.
    PtrList<AttributeCallback> snapshot;
    AttributeCallback *callback = nullptr;
    for (int n = 0; callbacks.multiGetItem(attribute, n, &callback); n++)
        snapshot.addItem(callback);
    for (int n = 0; n < snapshot.getNumItems(); n++)
        snapshot.enumItem(n)->onAttributeChanged(attribute);
}

void *CfgItem::getInterface(const GUID &interfaceGuid) {
    // The pointer returned is the CfgItem address, so a caller must cast the void pointer back to
    // CfgItem and not to Dependent.
    return interfaceGuid == CFGITEM_EVENT_CLASS_GUID ? this : nullptr;
}

int CfgItem::registerAttribute(Attribute *attribute, AttributeCallback *callback) {
    // Only the pointer is checked for duplicates; two attributes with equal names can both be
    // added, and getAttribute then gives the one earlier in the list.
    if (attribute == nullptr || attributes.haveItem(attribute))
        return 0;
    attributes.addItem(attribute);
    attribute->setCfgItem(this);
    if (callback != nullptr)
        addCallback(attribute, callback);
    sendEvent(&CFGITEM_EVENT_CLASS_GUID, CfgItemEvent::attributeAdded, 0, nameData(attribute),
              nameLength(attribute));
    return 1;
}

// The attribute should be registered first: deregisterAttribute is what clears its callbacks, and
// it returns early for an attribute not in the list.
void CfgItem::addCallback(Attribute *attr, AttributeCallback *acb) {
    ASSERT_AT(attr != NULL, MODULE, 185);
    ASSERT_AT(acb != NULL, MODULE, 186);
    if (attr == nullptr || acb == nullptr)
        return;
    callbacks.multiInsert(attr, acb);
}

int CfgItem::deregisterAttribute(Attribute *attribute) {
    if (attribute == nullptr || !attributes.haveItem(attribute))
        return 0;
    attributes.removeItem(attribute);
    // Sent after the attribute left the list, so a viewer that enumerates now no longer finds it,
    // but while its callbacks and its link to this item are still in place.
    sendEvent(&CFGITEM_EVENT_CLASS_GUID, CfgItemEvent::attributeRemoved, 0, nameData(attribute),
              nameLength(attribute));
    callbacks.multiDelAll(attribute, false);
    attribute->clearCfgItem();
    return 1;
}

void CfgItem::addChild(CfgItem *child) {
    if (child != nullptr && !children.haveItem(child))
        children.addItem(child);
}

void CfgItem::removeChild(CfgItem *child) {
    children.removeItem(child);
}

Attribute *CfgItem::getAttribute(const char *attributeName) const {
    if (attributeName == nullptr)
        return nullptr;
    for (int i = 0; i < attributes.getNumItems(); i++) {
        Attribute *attribute = attributes.enumItem(i);
        if (STRICMPSAFE(attribute->getName(), attributeName) == 0)
            return attribute;
    }
    return nullptr;
}
