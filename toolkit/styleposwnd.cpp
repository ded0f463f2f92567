/*
 * Turns each child's four edge rules into a rectangle inside this window's client area and resizes
 * the child to it. Adding a child only stores its entry and marks the layout as pending.
 * Initialisation, a resize or the next paint then runs the placement. For each child the rules are
 * checked first, then the edges with a position of their own are computed, then the LOOSE ones
 * from their opposites, and the result is clipped to the client area.
 */
#include "toolkit/styleposwnd.h"

#include <string>

#include "platform/debugoutput/debug_output.h"

namespace {

// The order carries meaning: it indexes both name tables and the rule arrays, an opposite edge is
// two places further on (modulo 4), and a lock style minus LOCK_LEFT gives the side of the lock
// window to read.
enum Side { LEFT, TOP, RIGHT, BOTTOM };

constexpr const char *SIDE_NAMES[] = {"pos.left", "pos.top", "pos.right", "pos.bottom"};
constexpr const char *LOCK_NAMES[] = {"LOCK_LEFT", "LOCK_TOP", "LOCK_RIGHT", "LOCK_BOTTOM"};

void reportRuleError(const std::string &text) {
    platform::debugOutput(("StylePosWnd::updatePositions -- " + text).c_str());
}

bool isHorizontal(int side) {
    return side == LEFT || side == RIGHT;
}

bool isLockStyle(int style) {
    return style >= StylePosWnd::LOCK_LEFT && style <= StylePosWnd::LOCK_BOTTOM;
}

// The styles of one child's four rules after the checks; a rule in error falls back to
// FROM_LEFT_TOP (as does a style outside 0..7).
void checkRules(const ChildEntry &entry, int styles[4]) {
    const EdgeRule *rules[4] = {&entry.left, &entry.top, &entry.right, &entry.bottom};
    for (int side = LEFT; side <= BOTTOM; side++) {
        styles[side] = rules[side]->style;
        if (styles[side] < StylePosWnd::LOOSE || styles[side] > StylePosWnd::LOCK_BOTTOM)
            styles[side] = StylePosWnd::FROM_LEFT_TOP;
    }
    // Once this loop is done, at most one edge of an opposite pair is LOOSE, and CENTER stands on
    // both or on neither. The placement relies on this.
    for (int near : {LEFT, TOP}) {
        int far = near + 2;
        bool nearCenter = styles[near] == StylePosWnd::CENTER;
        bool farCenter = styles[far] == StylePosWnd::CENTER;
        if (styles[near] == StylePosWnd::LOOSE && styles[far] == StylePosWnd::LOOSE) {
            reportRuleError("Opposite edges cannot both be LOOSE.\n");
            // Anchoring the near edge is enough, as the far one can then hang from it.
            styles[near] = StylePosWnd::FROM_LEFT_TOP;
        } else if (nearCenter != farCenter) {
            reportRuleError("Opposite edges must both be CENTER.\n");
            styles[nearCenter ? near : far] = StylePosWnd::FROM_LEFT_TOP;
        } else if (nearCenter && rules[near]->scalar != rules[far]->scalar) {
            reportRuleError("Opposite edges must have equal scalars when CENTER.\n");
            styles[near] = styles[far] = StylePosWnd::FROM_LEFT_TOP;
        }
    }
    // A lock must run along the same axis as its edge and name a window. An edge that passes can
    // therefore use lockWindow without a null test.
    for (int side = LEFT; side <= BOTTOM; side++) {
        int style = styles[side];
        if (!isLockStyle(style))
            continue;
        int lockSide = style - StylePosWnd::LOCK_LEFT;
        const char *lockName = LOCK_NAMES[lockSide];
        if (isHorizontal(lockSide) != isHorizontal(side)) {
            reportRuleError(std::string("You cannot use ") + lockName + " for " + SIDE_NAMES[side] + "\n");
            styles[side] = StylePosWnd::FROM_LEFT_TOP;
        } else if (rules[side]->lockWindow == nullptr) {
            reportRuleError(std::string("You must provide a pointer for ") + lockName + "\n");
            styles[side] = StylePosWnd::FROM_LEFT_TOP;
        }
    }
}

int edgeOf(const platform::Rect &rect, int side) {
    switch (side) {
    case LEFT:
        return rect.left;
    case TOP:
        return rect.top;
    case RIGHT:
        return rect.right;
    default:
        return rect.bottom;
    }
}

// One edge from a rule that is not LOOSE, in floating point, truncated toward zero.
int placeEdge(int side, int style, const EdgeRule &rule, const platform::Rect &parent, double ratio) {
    double scalar = rule.scalar * ratio;
    switch (style) {
    case StylePosWnd::FROM_OWN_SIDE:
        return static_cast<int>(edgeOf(parent, side) + scalar);
    case StylePosWnd::CENTER: {
        // Both edges use the same halved margin, so at ratio 1 an odd spare pixel widens the
        // child: a parent from 0 to 201 with scalar 100 gives margin 50 and edges 50 and 151.
        int margin = isHorizontal(side) ? (parent.right - rule.scalar - parent.left) / 2
                                        : (parent.bottom - rule.scalar - parent.top) / 2;
        double scaledMargin = margin * ratio;
        return static_cast<int>(side == LEFT || side == TOP ? edgeOf(parent, side) + scaledMargin
                                                            : edgeOf(parent, side) - scaledMargin);
    }
    case StylePosWnd::LOCK_LEFT:
    case StylePosWnd::LOCK_TOP:
    case StylePosWnd::LOCK_RIGHT:
    case StylePosWnd::LOCK_BOTTOM:
        return static_cast<int>(edgeOf(rule.lockWindow->getWindowRect(), style - StylePosWnd::LOCK_LEFT) +
                                scalar);
    default: // FROM_LEFT_TOP
        return static_cast<int>((isHorizontal(side) ? parent.left : parent.top) + scalar);
    }
}

} // namespace

// The windows go first, while the entries pointing at them still exist; a null child is harmless
// to delete. A lock window is deleted here only if it is itself a child in the list.
StylePosWnd::~StylePosWnd() {
    for (int i = 0; i < children.getNumItems(); i++)
        delete children[i]->child;
    children.deleteAll();
}

int StylePosWnd::addChild(const ChildEntry &entry) {
    children.addItem(new ChildEntry(entry));
    if (isInited()) {
        if (entry.child != nullptr)
            entry.child->setParent(this);
        invalidate();
    }
    // Placement waits for the next paint, so several children added in a row are laid out together
    // in one pass.
    positionsPending = true;
    return 1;
}

// Children are placed in list order, and a lock reads its window's rectangle as it is at that
// moment. A sibling to lock to therefore belongs earlier in the list, where this pass has already
// placed it.
void StylePosWnd::updatePositions() {
    platform::Rect parent = getClientRect();
    for (int i = 0; i < children.getNumItems(); i++) {
        const ChildEntry &entry = *children[i];
        if (entry.child == nullptr)
            continue;
        // A child that handles the ratio itself gets its scalars unscaled.
        double ratio = entry.child->handleRatio() ? 1.0 : getRenderRatio();
        const EdgeRule *rules[4] = {&entry.left, &entry.top, &entry.right, &entry.bottom};
        int styles[4];
        checkRules(entry, styles);
        int edges[4] = {0, 0, 0, 0};
        for (int side = LEFT; side <= BOTTOM; side++)
            if (styles[side] != LOOSE)
                edges[side] = placeEdge(side, styles[side], *rules[side], parent, ratio);
        // LOOSE edges hang from their opposite edge: left, top, right, bottom in that order.
        for (int side = LEFT; side <= BOTTOM; side++) {
            if (styles[side] != LOOSE)
                continue;
            // The check left the opposite edge with a position of its own, so it is already final
            // here. With left at 10 and a LOOSE right of scalar 50 at ratio 1, right becomes 60.
            double size = rules[side]->scalar * ratio;
            int opposite = edges[(side + 2) % 4];
            edges[side] = static_cast<int>(side == LEFT || side == TOP ? opposite - size : opposite + size);
        }
        platform::Rect placed{edges[LEFT], edges[TOP], edges[RIGHT], edges[BOTTOM]};
        // Each edge is clipped against its own side only, so an overhanging child is cut, not
        // shifted: in a parent starting at 0, edges -10 and 90 become 0 and 90.
        placed.left = placed.left < parent.left ? parent.left : placed.left;
        placed.top = placed.top < parent.top ? parent.top : placed.top;
        placed.right = placed.right > parent.right ? parent.right : placed.right;
        placed.bottom = placed.bottom > parent.bottom ? parent.bottom : placed.bottom;
        entry.child->resize(placed);
        if (entry.invalidate != 0)
            entry.child->invalidate();
    }
    // Cleared before the repaint is requested, so that the paint it leads to does not place
    // everything again.
    positionsPending = false;
    invalidate();
}

int StylePosWnd::onInit() {
    LabelWnd::onInit();
    // Children are initialised before they are placed; one that is already initialised is left as
    // it is.
    for (int i = 0; i < children.getNumItems(); i++) {
        BaseWnd *child = children[i]->child;
        if (child != nullptr && !child->isInited())
            child->init(this);
    }
    updatePositions();
    return 1;
}

int StylePosWnd::onResize() {
    LabelWnd::onResize();
    // The edges derive from the client rectangle, so a new size makes all placements stale.
    updatePositions();
    return 1;
}

int StylePosWnd::onPaint(platform::Surface &canvas) {
    // Children added since the last placement get their rectangles before the label is painted.
    if (positionsPending)
        updatePositions();
    return LabelWnd::onPaint(canvas);
}
