/*
 * Both types are plain values with in-place modifiers that return *this so calls chain. A
 * rectangle is empty unless right > left and bottom > top, and pointInside uses half-open edges.
 * The frame uses bound to clip dirty areas to its window and unite to gather them into one
 * rectangle.
 */
#pragma once
// Points and rectangles in view coordinates: doubles, y growing downwards. A
// rectangle is [left, right) x [top, bottom); nothing here rounds.

#include <algorithm>

namespace VSTGUI {

using CCoord = double;

struct CPoint {
    CCoord x = 0;
    CCoord y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(CCoord x, CCoord y) : x(x), y(y) {}

    CPoint& offset(CCoord dx, CCoord dy) {
        x += dx;
        y += dy;
        return *this;
    }
    constexpr CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
    constexpr CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const CPoint&) const = default;
};

struct CRect {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
        : left(left), top(top), right(right), bottom(bottom) {}
    // `size` is read as a width in x and a height in y.
    constexpr CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y) {}

    constexpr CCoord getWidth() const { return right - left; }
    constexpr CCoord getHeight() const { return bottom - top; }
    constexpr CPoint getTopLeft() const { return {left, top}; }
    constexpr CPoint getSize() const { return {getWidth(), getHeight()}; }
    constexpr CPoint getCenter() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Written as negated comparisons so that NaN edges also count as empty; a zero-width rectangle
    // is empty.
    constexpr bool isEmpty() const { return !(right > left) || !(bottom > top); }

    CRect& setWidth(CCoord w) {
        right = left + w;
        return *this;
    }
    CRect& setHeight(CCoord h) {
        bottom = top + h;
        return *this;
    }
    CRect& offset(CCoord dx, CCoord dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& offset(const CPoint& d) { return offset(d.x, d.y); }
    // Keeps width and height and moves the top-left corner to `p`.
    CRect& moveTo(const CPoint& p) { return offset(p.x - left, p.y - top); }
    // Negative amounts grow the rectangle; insetting by more than half the width leaves right <
    // left, which isEmpty reports.
    CRect& inset(CCoord dx, CCoord dy) {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    // The right and bottom edges are outside: (0, 0, 10, 10) holds (0, 0) but not (10, 5).
    constexpr bool pointInside(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // Rectangles that only share an edge do not overlap.
    constexpr bool rectOverlap(const CRect& r) const {
        return r.right > left && r.left < right && r.bottom > top && r.top < bottom;
    }
    // Intersection; an empty rectangle when they do not overlap.
    CRect& bound(const CRect& r) {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        // Right and bottom are held at least at left and top. For example, (0, 0, 10, 10) bounded
        // by (20, 20, 30, 30) gives left 20, top 20, right max(20, 10) = 20, so the result is an
        // empty rectangle at 20, 20.
        right = std::max(left, std::min(right, r.right));
        bottom = std::max(top, std::min(bottom, r.bottom));
        return *this;
    }
    // Smallest rectangle holding both; an empty one adds nothing.
    CRect& unite(const CRect& r) {
        if (r.isEmpty()) return *this;
        // An empty rectangle is replaced, not widened, so a default CRect works as an accumulator:
        // empty united with (5, 5, 10, 10) gives (5, 5, 10, 10), not (0, 0, 10, 10).
        if (isEmpty()) return *this = r;
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }
    constexpr bool operator==(const CRect&) const = default;
};

}  // namespace VSTGUI
