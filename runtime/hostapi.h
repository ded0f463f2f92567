// The host's API object as a component sees it: one operation per host message, each answering
// the documented default when the host does not know the message.
//
// The host's own API object derives from HostApi and implements dispatch; this header has no
// code outside itself, so the host can use it without linking the runtime.
#pragma once

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <cstdint>

// A screen position, passed by pointer to windowAtPoint.
struct HostPoint {
    int32_t x;
    int32_t y;
};

class HostApi : public Dispatchable {
  public:
    // Services.
    void registerService(Dispatchable *factory) { dispatchSend(this, HostApiCode::registerService, factory); }
    void deregisterService(Dispatchable *factory) {
        dispatchSend(this, HostApiCode::deregisterService, factory);
    }
    Dispatchable *enumService(int32_t type, int32_t index) {
        return dispatchCall<Dispatchable *>(this, HostApiCode::enumService, nullptr, type, index);
    }
    void lockService(Dispatchable *factory, Dispatchable *instance) {
        dispatchSend(this, HostApiCode::lockService, factory, instance);
    }
    int32_t releaseService(Dispatchable *instance) {
        return dispatchCall<int32_t>(this, HostApiCode::releaseService, 0, instance);
    }
    void claimService(Dispatchable *instance) { dispatchSend(this, HostApiCode::claimService, instance); }
    Dispatchable *getServiceByGuid(GUID guid) {
        return dispatchCall<Dispatchable *>(this, HostApiCode::getServiceByGuid, nullptr, guid);
    }

    // Configuration items: the Dispatchable part of a CfgItem.
    void registerCfgItem(Dispatchable *item) { dispatchSend(this, HostApiCode::registerCfgItem, item); }
    void deregisterCfgItem(Dispatchable *item) { dispatchSend(this, HostApiCode::deregisterCfgItem, item); }
    Dispatchable *getCfgItemByGuid(GUID guid) {
        return dispatchCall<Dispatchable *>(this, HostApiCode::getCfgItemByGuid, nullptr, guid);
    }

    // Settings, stored by the host as one text per name.
    void storeSettingText(const char *name, const char *text, int32_t reserved = 0) {
        dispatchSend(this, HostApiCode::storeSettingText, name, text, reserved);
    }
    // Copies the stored text, or the default, into buffer; answers the length (0 when unanswered).
    int32_t readSettingText(const char *name, char *buffer, int32_t size, const char *defaultValue) {
        return dispatchCall<int32_t>(this, HostApiCode::readSettingText, 0, name, buffer, size, defaultValue);
    }
    // -1 when nothing is stored under the name.
    int32_t settingTextLength(const char *name) {
        return dispatchCall<int32_t>(this, HostApiCode::settingTextLength, -1, name);
    }

    // Private configuration, outside every CfgItem.
    void setPrivateString(const char *key, const char *value) {
        dispatchSend(this, HostApiCode::setPrivateString, key, value);
    }
    int32_t getPrivateString(const char *key, char *buffer, int32_t size, const char *defaultValue) {
        return dispatchCall<int32_t>(this, HostApiCode::getPrivateString, 0, key, buffer, size, defaultValue);
    }

    // XML definition files, relative to the host's data folder.
    int32_t loadXmlFile(const char *path) {
        return dispatchCall<int32_t>(this, HostApiCode::loadXmlFile, 0, path);
    }
    void unloadXmlFile(int32_t handle) { dispatchSend(this, HostApiCode::unloadXmlFile, handle); }

    // Window entries.
    int32_t registerWindowEntryByGuid(GUID guid, const char *description, const char *containerName,
                                      int32_t flag) {
        return dispatchCall<int32_t>(this, HostApiCode::registerWindowEntryByGuid, 0, guid, description,
                                     containerName, flag);
    }
    int32_t registerWindowEntryByGroup(const char *groupIdentifier, const char *description,
                                       const char *containerName, int32_t flag) {
        return dispatchCall<int32_t>(this, HostApiCode::registerWindowEntryByGroup, 0, groupIdentifier,
                                     description, containerName, flag);
    }
    void deregisterWindowEntry(int32_t handle) {
        dispatchSend(this, HostApiCode::deregisterWindowEntry, handle);
    }

    // Preferences and file types.
    void registerPrefsPage(const char *id, const char *title, GUID pageGuid, GUID parentGuid) {
        dispatchSend(this, HostApiCode::registerPrefsPage, id, title, pageGuid, parentGuid);
    }
    void registerExtension(const char *pattern, const char *description, int32_t reserved = 0) {
        dispatchSend(this, HostApiCode::registerExtension, pattern, description, reserved);
    }

    // Per-item metadata. getMetaData answers 1 when the field was found.
    int32_t getMetaData(const char *item, const char *field, void *buffer, int32_t size, int32_t type) {
        return dispatchCall<int32_t>(this, HostApiCode::getMetaData, 0, item, field, buffer, size, type);
    }
    void setMetaData(const char *item, const char *field, const void *data, int32_t size, int32_t type) {
        dispatchSend(this, HostApiCode::setMetaData, item, field, data, size, type);
    }

    // Windows and boxes.
    Dispatchable *getMainWindow() {
        return dispatchCall<Dispatchable *>(this, HostApiCode::getMainWindow, nullptr);
    }
    int32_t messageBox(const char *text, const char *title, int32_t flags, int32_t reserved,
                       Dispatchable *parent) {
        return dispatchCall<int32_t>(this, HostApiCode::messageBox, 0, text, title, flags, reserved, parent);
    }
    // The host's translation of a built-in English text; "" when unanswered.
    const char *translateText(const char *text) {
        return dispatchCall<const char *>(this, HostApiCode::translateText, "", text);
    }
    void enterModalDialog(int32_t value = -1) { dispatchSend(this, HostApiCode::enterModalDialog, value); }
    void leaveModalDialog(int32_t value = -1) { dispatchSend(this, HostApiCode::leaveModalDialog, value); }
    // Opens or closes the window with that GUID; non-zero when it is now shown.
    int32_t toggleWindowByGuid(GUID guid) {
        return dispatchCall<int32_t>(this, HostApiCode::toggleWindowByGuid, 0, guid, int32_t{0}, int32_t{0},
                                     int32_t{0}, int32_t{0});
    }
    Dispatchable *windowAtPoint(const HostPoint *point) {
        return dispatchCall<Dispatchable *>(this, HostApiCode::windowAtPoint, nullptr, point);
    }
    void beginTooltip(int32_t value = 0) { dispatchSend(this, HostApiCode::beginTooltip, value); }
    void endTooltip(int32_t value = 0) { dispatchSend(this, HostApiCode::endTooltip, value); }

    // Files the host opens on the component's behalf.
    void *fileOpen(const char *path, const char *mode) {
        return dispatchCall<void *>(this, HostApiCode::fileOpen, nullptr, path, mode);
    }
    int32_t fileClose(void *handle) { return dispatchCall<int32_t>(this, HostApiCode::fileClose, 0, handle); }
    // Bytes read into buffer (0 when unanswered).
    int32_t fileRead(void *buffer, int32_t size, void *handle) {
        return dispatchCall<int32_t>(this, HostApiCode::fileRead, 0, buffer, size, handle);
    }
    int32_t fileRemove(const char *path) {
        return dispatchCall<int32_t>(this, HostApiCode::fileRemove, 0, path);
    }
    int32_t fileMove(const char *source, const char *target) {
        return dispatchCall<int32_t>(this, HostApiCode::fileMove, 0, source, target);
    }
    // Tell the host that a file name appeared (after a move) or went away (after a move or deletion).
    void notifyFileAdded(const char *name, int32_t reserved = 0) {
        dispatchSend(this, HostApiCode::notifyFileAdded, name, reserved);
    }
    void notifyFileRemoved(const char *name) { dispatchSend(this, HostApiCode::notifyFileRemoved, name); }

    // Memory the host lends, e.g. for converted text.
    void *sysMalloc(int32_t size) {
        return dispatchCall<void *>(this, HostApiCode::sysMalloc, nullptr, size);
    }
    void sysFree(void *memory) { dispatchSend(this, HostApiCode::sysFree, memory); }

  protected:
    ~HostApi() = default;
};

// The component's one host API object: NULL until ComponentClient message 200.
extern HostApi *api;
