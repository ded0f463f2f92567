// RollView: the "Piano Roll View" window. The playback converter feeds it every frame it produces
// through currentRollView; the view keeps the last 256 in a ring and draws the newest 140 as a
// scrolling piano roll, newest at the top, through its own renderer and draw thread. After a seek
// it leaves its picture alone for 70 redraws, so the jump does not smear across the roll.
#pragma once

#include <array>
#include <memory>
#include <mutex>

#include "klavex/display/renderer/host_renderer.h"
#include "klavex/display/rollview/roll_geometry.h"
#include "klavex/playback/converter/display_links.h"
#include "toolkit/basewnd.h"

inline constexpr platform::Colour ROLL_BACKGROUND{220, 220, 200, 255};
inline constexpr platform::Colour ROLL_BAND{183, 199, 119, 255};
inline constexpr platform::Colour ROLL_KEY_TICK{159, 165, 133, 255};
inline constexpr platform::Colour ROLL_NOTE_BAR{0, 0, 0, 255};

class RollView;

class RollRenderer : public DdHostRenderer {
  public:
    RollRenderer(RollView &view, std::mutex &surfaceLock, platform::Event &redrawEvent);
    ~RollRenderer() override;
    void resizeSurfaces(int width, int height) override;
    void renderFrame() override;
    RollGeometry geometry();

  private:
    // Each draws into the back surface; false, after reporting, when a fill failed.
    bool drawWholeRoll(const std::array<PianocorderFrame, RollGeometry::ROWS> &rows);
    bool drawChangedCells(const std::array<PianocorderFrame, RollGeometry::ROWS> &rows, bool &changed);

    RollView &view;
    RollGeometry layout;
    uint32_t background = 0, band = 0, keyTick = 0, noteBar = 0;
    // The rows the back surface shows, when backHoldsDrawnRows; and whether that picture has
    // been presented.
    std::array<PianocorderFrame, RollGeometry::ROWS> drawnRows{};
    bool backHoldsDrawnRows = false;
    bool presentedDrawnRows = false;
};

class RollView : public BaseWnd, public RollViewLink {
  public:
    static constexpr int RING_FRAMES = 256;
    static constexpr int SEEK_BLANK_REDRAWS = 70;

    RollView();
    // Stops the draw thread, clears currentRollView (waiting for a feed under way) and releases
    // the surfaces.
    ~RollView() override;

    // The converter's thread.
    void feedFrame(const PianocorderFrame &frame, bool seekHappened) override;
    void clearRoll() override;

    int getWriteIndex();
    int getBlankCount();
    // Null until the initialisation has made it.
    RollRenderer *renderer() { return rollRenderer.get(); }

    // --- For the renderer ---
    // The frames of the rows shown, row 0 the newest.
    using ShownRows = std::array<PianocorderFrame, RollGeometry::ROWS>;
    // False while redraws are still skipped after a seek (one is counted off); otherwise copies
    // the rows shown out of the ring, under the ring lock, since clearRoll may empty the ring
    // at any moment.
    bool takeRowsForRender(ShownRows &rows);

  protected:
    int onInit() override;
    int onResize() override;

  private:
    std::mutex ringLock;
    std::array<PianocorderFrame, RING_FRAMES> frameRing{};
    int writeIndex = 0;
    int blankCount = 0;
    std::mutex surfaceLock;
    platform::Event redraw{platform::Event::AUTO_RESET};
    std::unique_ptr<RollRenderer> rollRenderer;
    bool directDrawReady = false;
};
