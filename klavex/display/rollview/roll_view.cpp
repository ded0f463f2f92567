/*
 * Keeps recent frames in a ring and draws them as columns of bars on a separate draw thread.
 * feedFrame stores a frame and sets the redraw event; renderFrame copies the shown rows and
 * repaints the cells that differ from drawnRows, or the whole picture when the back surface does
 * not hold those rows. ringLock guards the ring, its index and the blank count, surfaceLock the
 * drawing state. renderFrame takes ringLock while it holds surfaceLock, so taking them the other
 * way round could deadlock.
 */
#include "klavex/display/rollview/roll_view.h"

#include <algorithm>

#include "klavex/display/renderer/pixel_format.h"

// --- Renderer ------------------------------------------------------------------------------

RollRenderer::RollRenderer(RollView &view, std::mutex &surfaceLock, platform::Event &redrawEvent)
    : DdHostRenderer(surfaceLock, redrawEvent), view(view) {}

RollRenderer::~RollRenderer() {
    release();
}

void RollRenderer::resizeSurfaces(int width, int height) {
    std::lock_guard<std::mutex> guard(surfaceLock);
    if (!recreateBackSurface(width, height))
        return;
    background = pixelValue(ROLL_BACKGROUND, bits);
    band = pixelValue(ROLL_BAND, bits);
    keyTick = pixelValue(ROLL_KEY_TICK, bits);
    noteBar = pixelValue(ROLL_NOTE_BAR, bits);
    layout = rollGeometry(width, height);
    backHoldsDrawnRows = presentedDrawnRows = false;
    moveHostWindow();
}

RollGeometry RollRenderer::geometry() {
    std::lock_guard<std::mutex> guard(surfaceLock);
    return layout;
}

namespace {

platform::Rect intersection(const platform::Rect &a, const platform::Rect &b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

} // namespace

bool RollRenderer::drawWholeRoll(const RollView::ShownRows &rows) {
    if (!fillBack({0, 0, backWidth - 1, backHeight - 1}, background) || !fillBack(layout.band, band))
        return false;
    for (const platform::Rect &tick : layout.keyTick)
        if (!fillBack(tick, keyTick))
            return false;
    for (int column = 0; column < RollGeometry::COLUMNS; column++) {
        const int bit = rollColumnBit(column);
        // Set rows that follow one another become one fill: with rows 3 to 5 set, a run starts at
        // 3, clear row 6 closes it with runEnd 5, and the fill goes from the top of cell 3 to the
        // bottom of cell 5.
        int runStart = -1;
        for (int row = 0; row < RollGeometry::ROWS; row++) {
            const bool set = rows[row].bit(bit);
            if (set && runStart < 0)
                runStart = row;
            const bool last = row == RollGeometry::ROWS - 1;
            if (runStart >= 0 && (!set || last)) {
                // A run that reaches the last row has no clear row after it and ends on the row
                // itself.
                const int runEnd = set ? row : row - 1;
                const platform::Rect &first = layout.cell[runStart][column];
                const platform::Rect &end = layout.cell[runEnd][column];
                if (!fillBack({first.left, first.top, end.right, end.bottom}, noteBar))
                    return false;
                runStart = -1;
            }
        }
    }
    return true;
}

// Cells do not overlap and the whole picture is background, band, ticks and then bars, so a cell
// whose bar came or went is drawn again on its own, in the same order, to the same pixels.
bool RollRenderer::drawChangedCells(const RollView::ShownRows &rows, bool &changed) {
    for (int column = 0; column < RollGeometry::COLUMNS; column++) {
        const int bit = rollColumnBit(column);
        for (int row = 0; row < RollGeometry::ROWS; row++) {
            const bool set = rows[row].bit(bit);
            if (set == drawnRows[row].bit(bit))
                continue;
            changed = true;
            const platform::Rect &cell = layout.cell[row][column];
            if (set) {
                if (!fillBack(cell, noteBar))
                    return false;
                continue;
            }
            // The tick straddles the middle of the view, so it can cover parts of two rows;
            // filling just the overlaps leaves neighbouring cells alone.
            const platform::Rect inBand = intersection(cell, layout.band);
            const platform::Rect onTick = intersection(cell, layout.keyTick[column]);
            if (!fillBack(cell, background) || (!inBand.isEmpty() && !fillBack(inBand, band)) ||
                (!onTick.isEmpty() && !fillBack(onTick, keyTick)))
                return false;
        }
    }
    return true;
}

void RollRenderer::renderFrame() {
    std::lock_guard<std::mutex> guard(surfaceLock);
    if (!back.exists())
        return;
    if (restoreLostSurfaces())
        backHoldsDrawnRows = presentedDrawnRows = false;
    RollView::ShownRows rows;
    if (!view.takeRowsForRender(rows)) {
        // Still settling after a seek: the window keeps the picture it shows.
        return;
    }
    bool changed = !backHoldsDrawnRows;
    const bool drawn = backHoldsDrawnRows ? drawChangedCells(rows, changed) : drawWholeRoll(rows);
    // Stored even after a failed drawing, but compared against only while backHoldsDrawnRows is
    // true.
    drawnRows = rows;
    backHoldsDrawnRows = drawn;
    if (!drawn)
        return;
    if (changed)
        presentedDrawnRows = false;
    // A frame like the one shown already is not shown again.
    if (!presentedDrawnRows)
        presentedDrawnRows = presentBackBuffer();
}

// --- Window --------------------------------------------------------------------------------

RollView::RollView() {
    setName("Piano Roll View");
}

RollView::~RollView() {
    // The draw thread calls into this object, so it has to stop before the members go. The
    // renderer is null if onInit never ran.
    if (rollRenderer != nullptr)
        rollRenderer->stopDrawing();
    currentRollView.clearAndWait(this);
    rollRenderer.reset();
}

void RollView::feedFrame(const PianocorderFrame &frame, bool seekHappened) {
    {
        std::lock_guard<std::mutex> guard(ringLock);
        frameRing[writeIndex] = frame;
        // The index walks down, so the newest frame is at writeIndex + 1: a frame stored in slot 0
        // leaves the index at 255, and (255 + 1) % 256 is 0 again.
        writeIndex = writeIndex == 0 ? RING_FRAMES - 1 : writeIndex - 1;
        if (seekHappened)
            blankCount = SEEK_BLANK_REDRAWS;
    }
    redraw.set();
}

void RollView::clearRoll() {
    {
        std::lock_guard<std::mutex> guard(ringLock);
        frameRing = {};
        writeIndex = 0;
        // Ends a pause after a seek too, so the emptied roll can show at the next redraw.
        blankCount = 0;
    }
    redraw.set();
}

int RollView::getWriteIndex() {
    std::lock_guard<std::mutex> guard(ringLock);
    return writeIndex;
}

int RollView::getBlankCount() {
    std::lock_guard<std::mutex> guard(ringLock);
    return blankCount;
}

bool RollView::takeRowsForRender(ShownRows &rows) {
    std::lock_guard<std::mutex> guard(ringLock);
    if (blankCount > 0) {
        blankCount--;
        return false;
    }
    // With writeIndex 250, row 0 reads slot 251, row 4 slot 255, and row 5 wraps to slot 0.
    for (int row = 0; row < RollGeometry::ROWS; row++)
        rows[row] = frameRing[(writeIndex + 1 + row) % RING_FRAMES];
    return true;
}

int RollView::onInit() {
    BaseWnd::onInit();
    setPreference(SizePreference::suggestedWidth, 360);
    setPreference(SizePreference::suggestedHeight, 240);
    setPreference(SizePreference::minimumWidth, 360);
    setPreference(SizePreference::minimumHeight, 240);
    setPreference(SizePreference::maximumWidth, -1);
    setPreference(SizePreference::maximumHeight, -1);
    rollRenderer = std::make_unique<RollRenderer>(*this, surfaceLock, redraw);
    // On failure the view is not linked and no thread starts; directDrawReady stays false, so
    // later resizes do nothing.
    if (!rollRenderer->openIn(getOsWindow(), "RollWndDDHost"))
        return 0;
    // Must come before onResize, which returns at once without it; that call sizes the renderer
    // before the view is linked and the thread starts.
    directDrawReady = true;
    onResize();
    currentRollView.set(this);
    rollRenderer->startDrawing();
    return 1;
}

int RollView::onResize() {
    // Until onInit has opened the renderer, rollRenderer may be null.
    if (!directDrawReady)
        return 1;
    rollRenderer->resizeToClient(getClientRect());
    return 1;
}
