/*
 * Keeps a cairo RGB24 image of a window's contents and copies its rows into the X window. It uses
 * an MIT-SHM segment when the server can attach one, and plain put-image requests otherwise. The
 * constructor decides from the window depth, the server's byte order and the visual whether raw
 * cairo pixels can be sent at all. resize sizes the image and reuses memory that is already big
 * enough. When the window's area passes kBackBufferPixels, the image holds fewer rows than the
 * window, so the window is painted in bands; copyToWindow takes the window row that image row 0
 * stands for as its origin.
 */
#include "platform/gui/x11/x11_back_buffer.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace VSTGUI {

namespace {

// The only depth accepted: 24 bits of colour, stored in a 32-bit pixel.
constexpr uint8_t kDepth = 24;

// cairo's RGB24 pixel, a native 32-bit word, is what such a window stores.
bool takesImagePixels(xcb_connection_t* connection, const xcb_visualtype_t& visual, uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // The server must read multi-byte pixels in this machine's order, so cairo's native words
    // arrive unchanged.
    const uint8_t ourOrder = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (depth != kDepth || setup->image_byte_order != ourOrder || visual._class != XCB_VISUAL_CLASS_TRUE_COLOR ||
        visual.red_mask != 0xff0000 || visual.green_mask != 0xff00 || visual.blue_mask != 0xff) {
        return false;
    }
    // The first pixmap format listed for this depth decides; any pixel width other than 32 bits
    // would pack rows differently from cairo.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth) return formats.data->bits_per_pixel == 32;
    }
    return false;
}

uint8_t windowDepth(xcb_connection_t* connection, xcb_window_t window) {
    // A failed geometry request gives depth 0, which takesImagePixels rejects.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const uint8_t depth = geometry != nullptr ? geometry->depth : 0;
    std::free(geometry);
    return depth;
}

bool serverSharesMemory(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    return shm != nullptr && shm->present != 0;
}

}  // namespace

X11BackBuffer::X11BackBuffer(xcb_connection_t* connection, xcb_window_t window, const xcb_visualtype_t& visual)
    : connection(connection), window(window) {
    // Shared memory is only considered when the pixels can be sent at all.
    sendable = takesImagePixels(connection, visual, windowDepth(connection, window));
    shareable = sendable && serverSharesMemory(connection);
    if (!sendable) return;
    gc = xcb_generate_id(connection);
    const uint32_t noExposures[] = {0};
    // Graphics exposures are off, so copies through this GC raise no exposure events.
    xcb_create_gc(connection, gc, window, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
}

X11BackBuffer::~X11BackBuffer() {
    // The surface points into the memory, so it goes first.
    dropSurface();
    releaseMemory();
    if (gc != 0) xcb_free_gc(connection, gc);
}

void X11BackBuffer::releaseMemory() {
    // The server detaches before this process does.
    if (segment != 0) xcb_shm_detach(connection, segment);
    segment = 0;
    if (sharedMemory != nullptr) shmdt(sharedMemory);
    sharedMemory = nullptr;
    heapMemory.reset();
    capacity = 0;
}

bool X11BackBuffer::allocateShared(size_t bytes) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    // shmat reports failure as (void*)-1, not null.
    void* attached = shmat(id, nullptr, 0);
    if (attached != reinterpret_cast<void*>(-1)) {
        segment = xcb_generate_id(connection);
        xcb_generic_error_t* error =
            xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, static_cast<uint32_t>(id), 1));
        if (error == nullptr) {
            sharedMemory = attached;
        } else {
            // A server on another machine or in another IPC namespace: no use
            // trying again.
            std::free(error);
            segment = 0;
            shareable = false;
            shmdt(attached);
        }
    }
    // The id is removed either way; an attached segment lives on until its last detach.
    shmctl(id, IPC_RMID, nullptr);  // gone with its last user, even if we crash
    // False when shmat failed or the server refused; the caller then falls back to the heap.
    return sharedMemory != nullptr;
}

void X11BackBuffer::dropSurface() {
    if (surface == nullptr) return;
    cairo_surface_finish(surface);  // no reference cairo keeps to it outlives the memory
    cairo_surface_destroy(surface);
    surface = nullptr;
}

void X11BackBuffer::resize(int w, int h) {
    dropSurface();
    windowHeight = h;
    imageWidth = w;
    const int64_t area = int64_t{w} * h;
    // A window wider than the pixel budget still gets one row per band.
    imageRows = area <= kBackBufferPixels ? h : static_cast<int>(std::max<int64_t>(1, kBackBufferPixels / std::max(1, w)));
    // Tests have the image hold a few rows, to see a window painted in bands.
    if (const char* rows = std::getenv("ZANTREL_EDITOR_BAND_ROWS")) {
        // The variable can only lower the row count, never raise it above what fits the budget.
        imageRows = std::clamp(std::atoi(rows), 1, std::max(1, imageRows));
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
    if (stride <= 0 || w <= 0 || h <= 0) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);  // the error it is
        return;
    }
    // Memory covers only the rows of one band, not the window's height.
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(imageRows);
    // Memory only grows: a smaller size reuses the block it already has.
    if (bytes > capacity) {
        releaseMemory();
        if (shareable && allocateShared(bytes)) {
            capacity = bytes;
        } else {
            // A failed allocation leaves capacity at 0, and cairo then allocates the image itself.
            heapMemory.reset(new (std::nothrow) unsigned char[bytes]);
            capacity = heapMemory ? bytes : 0;
        }
    }
    unsigned char* memory = sharedMemory != nullptr ? static_cast<unsigned char*>(sharedMemory) : heapMemory.get();
    surface = memory != nullptr ? cairo_image_surface_create_for_data(memory, CAIRO_FORMAT_RGB24, w, imageRows, stride)
                                : cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, imageRows);
}

// Without shared memory the rows go in requests the server takes whole,
// straight into the window: no pixmap of the image's size on the server.
void X11BackBuffer::copyToWindow(int origin, int x, int y, int w, int h) {
    if (!copiesItself() || w <= 0 || h <= 0) return;
    // The server reads straight from the segment: for a band starting at window row 300, window
    // row 320 is image row 20.
    if (segment != 0) {
        xcb_shm_put_image(connection, window, gc, static_cast<uint16_t>(imageWidth), static_cast<uint16_t>(imageRows),
                          static_cast<uint16_t>(x), static_cast<uint16_t>(y - origin), static_cast<uint16_t>(w),
                          static_cast<uint16_t>(h), static_cast<int16_t>(x), static_cast<int16_t>(y), kDepth,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
        return;
    }
    constexpr size_t kRequestHeader = 28;  // with the length BIG-REQUESTS adds
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // The maximum request length is counted in 4-byte units.
    const size_t maxBytes = static_cast<size_t>(xcb_get_maximum_request_length(connection)) * 4;
    // At least one row per request. With a 1,048,576-byte limit and w = 1000, each request carries
    // (1,048,576 − 28) / 4000 = 262 rows.
    const int rowsPerRequest = static_cast<int>(std::max<size_t>(1, (maxBytes - kRequestHeader) / rowBytes));
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    // One buffer is reused for every request, resized to that request's row count.
    std::vector<unsigned char> rows;
    for (int row = 0; row < h; row += rowsPerRequest) {
        const int count = std::min(rowsPerRequest, h - row);
        rows.resize(rowBytes * static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Maps the window row to its row in the banded image.
            const size_t line = static_cast<size_t>(y - origin + row + i);
            const unsigned char* from = pixels + line * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4;
            std::memcpy(rows.data() + rowBytes * static_cast<size_t>(i), from, rowBytes);
        }
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<uint16_t>(w),
                      static_cast<uint16_t>(count), static_cast<int16_t>(x), static_cast<int16_t>(y + row), 0, kDepth,
                      static_cast<uint32_t>(rows.size()), rows.data());
    }
}

}  // namespace VSTGUI
