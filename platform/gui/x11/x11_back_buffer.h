#pragma once
// The image an editor's views draw into, and its copy to the window. The image
// holds at most kBackBufferPixels: a larger window is painted in bands of
// whole rows, one after the other through the same memory, so a window of
// thousands of pixels a side neither allocates nor first touches hundreds of
// megabytes. Where the X server shares memory with us (MIT-SHM, a local
// display) and the window takes our pixels as they are (depth 24, 32 bits a
// pixel, our byte order), the image lives in a shared segment the server
// reads straight into the window: nothing crosses the socket and the server
// keeps no copy; without it the pixels go over the socket straight into the
// window. A window of another kind is drawn on by cairo from the image.

#include <cairo.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VSTGUI {

// 2048 x 1024, a little over a 1920 x 1080 window (8 MB).
inline constexpr int64_t kBackBufferPixels = int64_t{1} << 21;

class X11BackBuffer {
public:
    X11BackBuffer(xcb_connection_t* connection, xcb_window_t window, const xcb_visualtype_t& visual);
    ~X11BackBuffer();
    X11BackBuffer(const X11BackBuffer&) = delete;
    X11BackBuffer& operator=(const X11BackBuffer&) = delete;

    // For a window of this size; the memory is kept when it is large enough,
    // the image's contents are unset.
    void resize(int windowWidth, int windowHeight);
    cairo_surface_t* image() const { return surface; }
    int rows() const { return imageRows; }
    // The window row the image's first row shows when a band starts at `top`:
    // 0 when the image holds the whole window.
    int bandOrigin(int top) const { return imageRows >= windowHeight ? 0 : top; }
    // False when the window does not take the image's pixels as they are:
    // the caller copies image() itself then.
    bool copiesItself() const { return sendable; }
    // A window rectangle within the band at `origin`. A shared image is read
    // by the server after this returns: the caller waits for it (a round
    // trip) before drawing again.
    void copyToWindow(int origin, int x, int y, int width, int height);

private:
    void dropSurface();
    void releaseMemory();
    bool allocateShared(size_t bytes);

    xcb_connection_t* connection;
    xcb_window_t window;
    xcb_gcontext_t gc = 0;
    bool sendable = false;  // the window takes the image's pixels as they are
    bool shareable = false;
    cairo_surface_t* surface = nullptr;
    uint32_t segment = 0;  // the server's id for the attached segment
    void* sharedMemory = nullptr;
    std::unique_ptr<unsigned char[]> heapMemory;
    size_t capacity = 0;
    int windowHeight = 0;
    int imageWidth = 0;
    int imageRows = 0;
};

}  // namespace VSTGUI
