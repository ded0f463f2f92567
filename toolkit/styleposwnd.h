// StylePosWnd: a LabelWnd that lays out its children by edge rules. Each child entry gives one
// rule per edge (a scalar in pixels, a style and, for the lock styles, a sibling to lock to).
// The StylePosWnd owns its children: destroying it destroys every child.
#pragma once

#include <cstdint>

#include "runtime/ptrlist.h"
#include "toolkit/labelwnd.h"

struct EdgeRule {
    int32_t scalar = 0;
    int style = 1; // FROM_LEFT_TOP
    BaseWnd *lockWindow = nullptr;
};

struct ChildEntry {
    BaseWnd *child = nullptr;
    EdgeRule left, top, right, bottom;
    int invalidate = 0; // non-zero: the child is repainted after every placement
};

class StylePosWnd : public LabelWnd {
  public:
    // Edge styles.
    static constexpr int LOOSE = 0;         // from the opposite edge; the scalar is the width or height
    static constexpr int FROM_LEFT_TOP = 1; // the parent's left (top) edge + scalar
    static constexpr int FROM_OWN_SIDE = 2; // the parent's edge on the same side + scalar
    static constexpr int CENTER = 3;        // both opposite edges: centred, scalar wide (high)
    static constexpr int LOCK_LEFT = 4;     // the lock window's left edge + scalar (left, right)
    static constexpr int LOCK_TOP = 5;      // the lock window's top edge + scalar (top, bottom)
    static constexpr int LOCK_RIGHT = 6;    // the lock window's right edge + scalar (left, right)
    static constexpr int LOCK_BOTTOM = 7;   // the lock window's bottom edge + scalar (top, bottom)

    ~StylePosWnd() override;

    // Appends a copy of entry; once initialised, gives the child this window as its parent and
    // repaints. Answers 1.
    int addChild(const ChildEntry &entry);
    int getNumChildren() const { return children.getNumItems(); }
    void updatePositions();
    bool getPositionsPending() const { return positionsPending; }

  protected:
    int onInit() override;
    int onResize() override;
    int onPaint(platform::Surface &canvas) override;

  private:
    PtrList<ChildEntry> children;
    bool positionsPending = false;
};
