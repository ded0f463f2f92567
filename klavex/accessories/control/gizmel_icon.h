// GizmelIcon: a button on the host's Gizmel toolbar that opens or closes one of the component's
// windows. It shows its window's picture (44 x 34), the same picture with a glow while the pointer
// is over it, and stays active while its window is shown.
#pragma once

#include "runtime/guid.h"
#include "toolkit/basewnd.h"

class GizmelIcon : public BaseWnd {
  public:
    static constexpr int WIDTH = 44;
    static constexpr int HEIGHT = 34;
    static constexpr const char *GROUP_NAME = "Gizmel icons";

    // normalImage and hoverImage are resource numbers of the built-in pictures (156 ... 161).
    GizmelIcon(const GUID &target, const char *windowName, int normalImage, int hoverImage);
    ~GizmelIcon() override;

    // Answers the host's report that a window was shown or hidden (HostWindowCode::windowShown)
    // and its question for the target GUID, then the toolkit's messages.
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    const GUID &getTargetGuid() const { return target; }
    const char *getGroupName() const { return GROUP_NAME; }
    bool isActive() const { return active; }
    bool isHovering() const { return hover; }
    // The picture the button shows now.
    const platform::Surface *currentImage() const;

    // Asks the host to open or close the target window (toggleWindowByGuid); active while the
    // host answers that it is shown. An icon without a target does nothing.
    void click();
    // The host showed or hid a window: every icon for that GUID takes the new state.
    static void windowShown(const GUID &window, bool shown);

    // A built-in picture by resource number, or null.
    static const platform::Surface *picture(int resource);

  protected:
    int onPaint(platform::Surface &canvas) override;
    int onMouseMove(int x, int y) override;
    int onLeftButtonUp(int x, int y) override;

  private:
    GUID target;
    const platform::Surface *normal;
    const platform::Surface *glowing;
    bool active = false;
    bool hover = false;
};
