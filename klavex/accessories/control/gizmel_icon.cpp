/*
 * Runs a fixed-size toolbar button that toggles one host window, known by its GUID. Pictures are
 * decoded on first use and shared by the icons, which hold plain pointers to them. Clicks and the
 * host's shown or hidden reports both write the active flag, while mouse movement sets the hover
 * flag that chooses the picture to paint. Constructor and destructor keep a shared list of icons,
 * through which one report reaches every icon for that GUID.
 */
#include "klavex/accessories/control/gizmel_icon.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/hostapi.h"
#include "toolkit/embedded_file.h"

extern const EmbeddedFile controlIconFiles[];

namespace {

// Live icons, for windowShown (window thread only).
std::vector<GizmelIcon *> &liveIcons() {
    static std::vector<GizmelIcon *> icons;
    return icons;
}

} // namespace

GizmelIcon::GizmelIcon(const GUID &target, const char *windowName, int normalImage, int hoverImage)
    : target(target), normal(picture(normalImage)), glowing(picture(hoverImage)) {
    setName(windowName);
    // Suggested, minimum and maximum get the same value, which pins the icon to one size instead
    // of a range.
    for (int code :
         {SizePreference::suggestedWidth, SizePreference::minimumWidth, SizePreference::maximumWidth})
        setPreference(code, WIDTH);
    for (int code :
         {SizePreference::suggestedHeight, SizePreference::minimumHeight, SizePreference::maximumHeight})
        setPreference(code, HEIGHT);
    liveIcons().push_back(this);
}

GizmelIcon::~GizmelIcon() {
    // The list holds plain pointers that windowShown follows, so an icon must leave it before its
    // memory goes.
    std::erase(liveIcons(), this);
}

const platform::Surface *GizmelIcon::picture(int resource) {
    // Failures are kept too, as null, so a missing or undecodable picture is looked up only once.
    // Entries are not removed, which keeps the pointers held by icons valid.
    static std::map<int, std::unique_ptr<platform::Surface>> decoded;
    auto found = decoded.find(resource);
    if (found != decoded.end())
        return found->second.get();
    std::unique_ptr<platform::Surface> image;
    std::string name = std::to_string(resource) + ".png";
    if (const EmbeddedFile *file = findEmbeddedFile(controlIconFiles, name.c_str())) {
        image = std::make_unique<platform::Surface>(platform::Surface::decodePng(file->data, file->size));
        if (image->isNull())
            image.reset();
    }
    return decoded.emplace(resource, std::move(image)).first->second.get();
}

// The first picture is both the normal and the active image; the glowing one shows on hover.
const platform::Surface *GizmelIcon::currentImage() const {
    return hover && glowing != nullptr ? glowing : normal;
}

void GizmelIcon::click() {
    if (target == INVALID_GUID || api == nullptr)
        return;
    active = api->toggleWindowByGuid(target) != 0;
    invalidate();
}

int GizmelIcon::dispatch(int message, void *result, void **arguments, int argumentCount) {
    if (message == HostWindowCode::getTargetGuid) {
        dispatchResult<GUID>(result, target);
        return 1;
    }
    if (message != HostWindowCode::windowShown)
        return BaseWnd::dispatch(message, result, arguments, argumentCount);
    windowShown(dispatchArgument<GUID>(arguments, argumentCount, 0),
                dispatchArgument<int32_t>(arguments, argumentCount, 1) != 0);
    dispatchResult<int32_t>(result, 1);
    return 1;
}

void GizmelIcon::windowShown(const GUID &window, bool shown) {
    for (GizmelIcon *icon : std::vector<GizmelIcon *>(liveIcons()))
        if (icon->target == window && icon->active != shown) {
            icon->active = shown;
            icon->invalidate();
        }
}

int GizmelIcon::onPaint(platform::Surface &canvas) {
    BaseWnd::onPaint(canvas);
    if (const platform::Surface *image = currentImage()) {
        // Half of the spare room goes on each side: a client 50 wide with a picture 44 wide starts
        // it at left + 3.
        platform::Rect client = getClientRect();
        canvas.blit(*image, {client.left + (client.width() - image->width()) / 2,
                             client.top + (client.height() - image->height()) / 2});
    }
    return 1;
}

int GizmelIcon::onMouseMove(int, int) {
    bool over = isPointerOver();
    // Holding the capture while hovering lets the button see the pointer leave.
    if (over && !hasPointerCapture())
        capturePointer();
    else if (!over && hasPointerCapture())
        releasePointer();
    if (over != hover) {
        hover = over;
        invalidate();
    }
    return 1;
}

int GizmelIcon::onLeftButtonUp(int, int) {
    // A release counts only over the button, so dragging off before letting go cancels the click.
    if (isPointerOver())
        click();
    return 1;
}
