// Message codes, type codes and well-known GUIDs shared by the host and the components.
// Both sides include this header so that they agree on every number that crosses the boundary.
#pragma once

#include "runtime/dispatchable.h"

#include <cstdint>

// Operations of the host's API object (HostApi). Arguments and results in runtime/hostapi.h.
namespace HostApiCode {
enum : int {
    getMainWindow = 106,
    storeSettingText = 204,
    readSettingText = 205,
    setPrivateString = 206,
    getPrivateString = 207,
    settingTextLength = 208,
    registerService = 400,
    deregisterService = 401,
    enumService = 403,
    lockService = 404,
    releaseService = 405,
    claimService = 409,
    getServiceByGuid = 410,
    registerWindowEntryByGuid = 1310,
    registerWindowEntryByGroup = 1311,
    deregisterWindowEntry = 1312,
    translateText = 2000,
    messageBox = 2300,
    enterModalDialog = 2410,
    leaveModalDialog = 2420,
    notifyFileAdded = 2710,
    notifyFileRemoved = 2715,
    getMetaData = 2770,
    setMetaData = 2790,
    toggleWindowByGuid = 4252,
    windowAtPoint = 5000,
    fileOpen = 5500,
    fileClose = 5510,
    fileRead = 5520,
    fileRemove = 5580,
    fileMove = 5585,
    loadXmlFile = 5901,
    unloadXmlFile = 5902,
    sysMalloc = 6400,
    sysFree = 6410,
    registerCfgItem = 6700,
    deregisterCfgItem = 6710,
    getCfgItemByGuid = 6740,
    registerPrefsPage = 6900,
    registerExtension = 7030,
    beginTooltip = 7200,
    endTooltip = 7210,
};
} // namespace HostApiCode

// Messages the host's window system sends to a component's window (besides the toolkit's own
// 1200 and 4700). The platform window travels as a pointer: host and components share one
// platform library.
namespace HostWindowCode {
enum : int {
    attachToContainer = 4800, // platform window of the host's container -> 1 when attached
    getOsWindow = 4810,       // -> the window's own platform window (null before attachment)
    getPreference = 4820,     // size preference code -> value
    windowShown = 4830,       // window GUID, shown (1) or hidden (0): a toolbar icon takes its state
    getTargetGuid = 4840,     // -> the GUID of the window a toolbar icon opens
};
} // namespace HostWindowCode

// Messages the host sends to a component's ComponentClient.
namespace ComponentClientCode {
enum : int {
    getName = 100,
    getGuid = 120,
    registerServices = 200,
    onCreate = 400,
    onDestroy = 410,
    twoIntegers = 420, // slot 7
    onNotify = 500,
    fiveIntegers = 600, // slot 9
    getCfgInterface = 800,
    setModuleHandle = 900,
    getModuleHandle = 910,
    deregisterServices = 1000,
};
} // namespace ComponentClientCode

// Notification commands (ComponentClient message 500).
namespace ComponentNotify {
enum : int {
    loadDefinitions = 58115,   // XML definitions are to be loaded now
    definitionsLoaded = 58117, // every component has loaded its definitions
};
} // namespace ComponentNotify

// Messages a ServiceFactory answers.
namespace ServiceFactoryCode {
enum : int {
    getServiceType = 100,
    getServiceName = 200,
    getGuid = 210,
    getInterface = 300,
    releaseInterface = 310,
    noArguments = 400,   // slot 7, answers 0
    threeIntegers = 500, // slot 8, answers 0
};
} // namespace ServiceFactoryCode

// Messages a CfgItem answers.
namespace CfgItemCode {
enum : int {
    getName = 100,
    getGuid = 110,
    getNumAttributes = 200,
    enumAttribute = 210,
    getDependencyPtr = 300,
    getNumChildren = 400,
    enumChild = 410,
    getParentGuid = 420,
    onRegister = 500,
    onDeregister = 510,
    getXmlText = 600,
    twoIntegers = 610,
    oneInteger = 620,
    getAttributeType = 700,
    getAttributeConfigGroup = 710,
    getDataLen = 800,
    getData = 810,
    setData = 820,
};
} // namespace CfgItemCode

// Events a CfgItem sends to its viewers (class CFGITEM_EVENT_CLASS_GUID); the data is the attribute's name.
namespace CfgItemEvent {
enum : int {
    attributeAdded = 100,
    attributeRemoved = 200,
    attributeChanged = 300,
};
} // namespace CfgItemEvent

// Events an Attribute sends to its viewers (class ATTRIBUTE_EVENT_CLASS_GUID).
namespace AttributeEvent {
enum : int {
    valueStored = 100,
};
} // namespace AttributeEvent

// Callback codes a Dependent sends to its viewers.
namespace DependentCallback {
enum : int {
    viewerAdded = 0,
    dependentDestroyed = 100,
    event = 1000,
};
} // namespace DependentCallback

// Messages of the host's playback core (service type `cadm`). The first argument of 300 and later
// messages is the caller's core token.
namespace CoreCode {
enum : int {
    newToken = 10,     // text or NULL -> new token
    freeToken = 30,    // token
    isValidToken = 50, // token -> non-zero when valid
    getExtensionFilter = 110,
    getStatus = 300,
    getCurrentPlaystring = 310,
    getPosition = 320,
    getVolume = 360,
    seek = 500,
    setVolume = 510,
    userButton = 820,
};
} // namespace CoreCode

// Buttons of CoreCode::userButton.
namespace CoreButton {
enum : int { previous = 0, play = 1, pause = 2, stop = 3, next = 4 };
} // namespace CoreButton

// The core-callback interface a converter hands to the host: message 100 onCoreEvent(event, p1, p2).
namespace CoreCallbackCode {
enum : int {
    onCoreEvent = 100,
};
} // namespace CoreCallbackCode

namespace CoreEvent {
enum : int {
    midiReset = 700,
    midiResetAll = 800,
    seek = 900, // param1: position in milliseconds
};
} // namespace CoreEvent

// Messages of the host's text-conversion service (type `utf8`).
namespace Utf8ServiceCode {
enum : int {
    canConvert = 0,    // encoding -> non-zero when this service converts UTF-8 to it
    convert = 1,       // encoding, text, text length, buffer, buffer size -> length (negative: failed)
    convertedSize = 2, // encoding, text, text length -> bytes needed
};
} // namespace Utf8ServiceCode

// Service types.
namespace ServiceType {
inline constexpr int32_t none = fourcc("none");
inline constexpr int32_t conv = fourcc("conv");
inline constexpr int32_t mtdt = fourcc("mtdt");
inline constexpr int32_t txtf = fourcc("txtf");
inline constexpr int32_t wndc = fourcc("wndc");
inline constexpr int32_t ccmd = fourcc("ccmd");
inline constexpr int32_t cadm = fourcc("cadm");
inline constexpr int32_t utf8 = fourcc("utf8");
inline constexpr int32_t ttip = fourcc("ttip");
} // namespace ServiceType

// Attribute types.
namespace AttributeType {
inline constexpr int32_t integer = fourcc("int");
inline constexpr int32_t boolean = fourcc("bool");
inline constexpr int32_t string = fourcc("str");
} // namespace AttributeType

// Text encodings of EncodedStr.
namespace Encoding {
inline constexpr int32_t utf8 = fourcc("utf8");
inline constexpr int32_t utf16 = fourcc("u-16");
inline constexpr int32_t native = fourcc("natv");
} // namespace Encoding

// Result of an EncodedStr conversion when the host offers no conversion service.
inline constexpr int ENCODEDSTR_NO_SERVICE = -5;

// Event class of CfgItem events, and the class answered by CfgItem::getInterface.
inline constexpr GUID CFGITEM_EVENT_CLASS_GUID = {
    0xB4BE480E, 0x2005, 0x457C, {0xA4, 0x45, 0x29, 0x4F, 0x12, 0x38, 0x7E, 0x74}};
// Event class of Attribute events.
inline constexpr GUID ATTRIBUTE_EVENT_CLASS_GUID = {
    0x5AB601D4, 0x1628, 0x4604, {0x80, 0x8A, 0x7E, 0xD8, 0x99, 0x84, 0x9B, 0xEB}};
// Parent of a component's CfgItem that names none.
inline constexpr GUID DEFAULT_CFGITEM_PARENT_GUID = {
    0x99CFD75C, 0x1CA7, 0x49E5, {0xB8, 0xC0, 0x7D, 0x78, 0xAA, 0x44, 0x3C, 0x10}};

// The host's own configuration items and services that components look up by GUID.
// Playlist options ("Enqueue as default action", "Shuffle", "Repeat"); also the "guid:pl" name.
inline constexpr GUID HOST_PLAYLIST_CFGITEM_GUID = {
    0x45F3F7C1, 0xA6F3, 0x4EE6, {0xA1, 0x5E, 0x12, 0x5E, 0x92, 0xFC, 0x3F, 0x8D}};
// Audio output ("Output").
inline constexpr GUID HOST_OUTPUT_CFGITEM_GUID = {
    0x1C2763EC, 0x5BD7, 0x4A48, {0x8B, 0xDD, 0x0A, 0xCD, 0x4B, 0x94, 0xA6, 0x0D}};
// Fading ("Use fades", "Fade on start enabled" ...).
inline constexpr GUID HOST_FADING_CFGITEM_GUID = {
    0xF6FE7F49, 0xB017, 0x4BCC, {0x84, 0x2C, 0x2F, 0xFA, 0x84, 0x2F, 0xB0, 0x33}};
// Crossfading ("Enable crossfading").
inline constexpr GUID HOST_CROSSFADE_CFGITEM_GUID = {
    0x3CBD4483, 0xDC44, 0x11D3, {0xB6, 0x08, 0x00, 0x00, 0x86, 0x34, 0x08, 0x85}};
// Crossfade timing ("Crossfade on next").
inline constexpr GUID HOST_CROSSFADE_TIMING_CFGITEM_GUID = {
    0xF1239F09, 0x8CC6, 0x4081, {0x85, 0x19, 0xC2, 0xAE, 0x99, 0xFC, 0xB1, 0x4C}};
// Tooltips ("Enable tooltips").
inline constexpr GUID HOST_TOOLTIPS_CFGITEM_GUID = {
    0x9149C445, 0x3C30, 0x4E04, {0x84, 0x33, 0x5A, 0x51, 0x8E, 0xD0, 0xFD, 0xDE}};
// The playlist directory service (its factory is found with getServiceByGuid).
inline constexpr GUID HOST_PLAYLISTS_SERVICE_GUID = {
    0xB240D9A9, 0xA39D, 0x410D, {0xBF, 0xC7, 0x22, 0x85, 0x6A, 0xD9, 0xF7, 0x22}};

// Named GUIDs of nameToGuid.
inline constexpr GUID ALL_GUID = {
    0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
inline constexpr GUID QOB_GUID = {
    0x0000000A, 0x000C, 0x0010, {0xFF, 0x7B, 0x01, 0x01, 0x42, 0x63, 0x45, 0x0C}};
inline constexpr GUID PLAYLIST_GUID = HOST_PLAYLIST_CFGITEM_GUID;
inline constexpr GUID MUSICLIBRARY_GUID = {
    0x6B0EDF80, 0xC9A5, 0x11D3, {0x9F, 0x26, 0x00, 0xC0, 0x4F, 0x39, 0xFF, 0xC6}};

// Messages of a converter service (`conv`), sent by the host's playback.
namespace ConverterCode {
enum : int {
    canConvertFrom = 10, // host file reader, file name, chunk type -> 1 when playable
    getConverterTo = 20, // -> output type name
    getInfos = 30,       // track info -> 1/0
    processData = 40,    // track info, chunk list, stop flag -> 1 block delivered, 0 end or failure
    getPositionMs = 50,  // -> ms, or -1 when the host's audio output knows better
    getLatency = 60,
    getCoreCallback = 70,
    getPlacement = 80, // output type name
    oneArgumentQuery = 90,
    setCoreToken = 100,
    otherOneArgumentQuery = 110,
    noArgumentQuery = 120,
};
} // namespace ConverterCode

// Messages of the host's track-info object for one song.
namespace TrackInfoCode {
enum : int {
    getPlaystring = 100, // -> text
    setTextField = 205,  // name, text, size, 0, 0
    declareNumber = 215, // name, value, 0, 0, 0
    getTextField = 220,  // name -> text
    getTitle = 300,      // -> text
    setTitle = 310,      // text
    setFormat = 350,     // text
    setLength = 390,     // milliseconds
};
} // namespace TrackInfoCode

// The host's chunk list, which takes the audio of one processData call.
namespace ChunkListCode {
// addChunk: type, data, size in bytes, BlockInfo. takeVolume: the converter scales the samples of
// this call's chunks by the host's volume itself; answers that volume (0..255, 255 as made), and
// the host then leaves the chunks as they are. A host that does not answer scales them itself.
enum : int { addChunk = 10, takeVolume = 20 };
} // namespace ChunkListCode

// The BlockInfo handed over with every audio block: (name, value) pairs.
namespace BlockInfoCode {
enum : int {
    setInfo = 10,    // name, value
    getInfo = 20,    // name -> value, 0 when absent
    enumName = 100,  // index -> name, "" past the end
    enumValue = 110, // index -> value, 0 past the end
    count = 200,
};
} // namespace BlockInfoCode

// What studio sends the kernel object it gets from zentil_getKernel, in this order.
namespace KernelCode {
enum : int {
    setAppDirectory = 1000, // the program's folder
    setAppInstance = 2000,  // the program's module handle
    setAppIcon = 2100,      // the program's icon (none on Linux)
    setAppName = 2200,      // the program's name
    run = 92773,            // command line, launcher callbacks -> exit code
};
} // namespace KernelCode
