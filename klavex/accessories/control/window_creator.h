// Window creators: the 'wndc' services through which the host gets the component's windows. An
// icon creator answers the window type "buck" with one toolbar icon; a content creator makes its
// window when the host asks for the window's GUID. Each counts the windows it issued.
#pragma once

#include <cstdint>

#include "klavex/accessories/control/component_windows.h"
#include "runtime/dispatchable.h"

// Messages of a window creator.
namespace WindowCreatorCode {
enum : int {
    testGuid = 100,      // GUID as four 32-bit words -> 1 if this creator makes that window
    createByGuid = 200,  // GUID, parent window -> new window or null
    testType = 301,      // window type text -> 1 if this creator makes windows of that type
    createByType = 402,  // window type text, parent window, index -> new window or null
    destroyWindow = 500, // window -> 1
    windowCount = 600,   // -> windows issued and not yet destroyed
};
} // namespace WindowCreatorCode

// The window type of the host's Gizmel toolbar icons.
inline constexpr const char *GIZMEL_WINDOW_TYPE = "buck";

class WindowCreator : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    virtual ~WindowCreator() = default;
    virtual int testGuid(const GUID &) { return 0; }
    virtual Dispatchable *createByGuid(const GUID &, Dispatchable *) { return nullptr; }
    virtual int testType(const char *) { return 0; }
    virtual Dispatchable *createByType(const char *, Dispatchable *, int) { return nullptr; }
    // Deletes a window this creator issued.
    virtual int destroyWindow(Dispatchable *window);
    virtual int windowCount() { return issued; }

  protected:
    int32_t issued = 0;
};

// The toolbar icon of one of the component's windows.
class IconCreator : public WindowCreator {
  public:
    explicit IconCreator(const ComponentWindow &window) : window(window) {}
    int testType(const char *type) override;
    Dispatchable *createByType(const char *type, Dispatchable *parent, int index) override;

  private:
    const ComponentWindow &window;
};

// A window made when the host asks for its GUID. Destroying a window while none is issued, or the
// creator while windows are still issued, shows the assertion box.
class ContentCreator : public WindowCreator {
  public:
    using MakeWindow = Dispatchable *(*)();
    ContentCreator(const ComponentWindow &window, MakeWindow make) : window(window), make(make) {}
    ~ContentCreator() override;
    int testGuid(const GUID &guid) override;
    Dispatchable *createByGuid(const GUID &guid, Dispatchable *parent) override;
    int destroyWindow(Dispatchable *created) override;

  private:
    const ComponentWindow &window;
    MakeWindow make;
};

// The creators of the "Pianocorder Control" window and of the three toolbar icons, each made by
// its service factory without arguments.
class ControlWindowCreator : public ContentCreator {
  public:
    ControlWindowCreator();
};

// The creators of the "Piano Roll View" and the "Superscan Display Console" windows.
class PianoRollWindowCreator : public ContentCreator {
  public:
    PianoRollWindowCreator();
};

class SuperscanWindowCreator : public ContentCreator {
  public:
    SuperscanWindowCreator();
};

class ControlIconCreator : public IconCreator {
  public:
    ControlIconCreator() : IconCreator(CONTROL_WINDOW) {}
};

class PianoRollIconCreator : public IconCreator {
  public:
    PianoRollIconCreator() : IconCreator(PIANO_ROLL_WINDOW) {}
};

class SuperscanIconCreator : public IconCreator {
  public:
    SuperscanIconCreator() : IconCreator(SUPERSCAN_WINDOW) {}
};
