#include "platform/gui/x11/x11_embed_window.h"

#include <cairo-xcb.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gui/cairo/cairo_context.h"
#include "platform/gui/vst3/editor_size_limit.h"
#include "platform/gui/x11/x11_back_buffer.h"

namespace VSTGUI {

using namespace Steinberg;

namespace {

constexpr uint64 kTimerMs = 16;
constexpr uint32_t kXEmbedMapped = 1;
constexpr uint32_t kXEmbedEmbeddedNotify = 0;
constexpr int kDoubleClickMs = 250;
constexpr int kDoubleClickPixels = 5;

void roundTrip(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Some X servers reset a connection made right after another closed; a few
// attempts ride over that without waiting.
xcb_connection_t* connectToDisplay(int* screen) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        xcb_connection_t* c = xcb_connect(nullptr, screen);
        if (xcb_connection_has_error(c) == 0) return c;
        xcb_disconnect(c);
    }
    return nullptr;
}

xcb_visualtype_t* findVisual(xcb_screen_t* screen, xcb_visualid_t id) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == id) return visuals.data;
        }
    }
    return nullptr;
}

int32_t buttonState(uint8_t button, uint16_t modifiers) {
    int32_t state = 0;
    if (button == 1 || (modifiers & XCB_BUTTON_MASK_1) != 0) state |= kLButton;
    if (button == 2 || (modifiers & XCB_BUTTON_MASK_2) != 0) state |= kMButton;
    if (button == 3 || (modifiers & XCB_BUTTON_MASK_3) != 0) state |= kRButton;
    if ((modifiers & XCB_MOD_MASK_SHIFT) != 0) state |= kShift;
    if ((modifiers & XCB_MOD_MASK_CONTROL) != 0) state |= kControl;
    if ((modifiers & (XCB_MOD_MASK_1 | XCB_MOD_MASK_5)) != 0) state |= kAlt;
    return state;
}

class X11EmbedWindow;

// The run loop's handles on the window. Hosts may keep references to them
// past the window (some count them), so they are small objects of their own
// that forget the window when it goes.
class RunLoopHandler : public Linux::IEventHandler, public Linux::ITimerHandler {
public:
    RunLoopHandler(X11EmbedWindow* window, VST3Editor& editor) : window(window), editor(editor) {}

    tresult queryInterface(const TUID iid, void** obj) override {
        if (obj == nullptr) return kInvalidArgument;
        if (offerInterface<Linux::IEventHandler>(this, iid, obj) || offerInterface<Linux::ITimerHandler>(this, iid, obj) ||
            offerInterface<FUnknown, Linux::IEventHandler>(this, iid, obj)) {
            return kResultOk;
        }
        return noInterface(obj);
    }
    uint32 addRef() override { return refs.increment(); }
    uint32 release() override { return releaseObject(this, refs); }
    void onFDIsSet(Linux::FileDescriptor) override;
    void onTimer() override;

    X11EmbedWindow* window;
    VST3Editor& editor;

private:
    void dispatch(void (X11EmbedWindow::*work)());
    virtual ~RunLoopHandler() = default;
    template <typename Object>
    friend uint32 Steinberg::releaseObject(Object*, RefCount&);
    RefCount refs;
};

class X11EmbedWindow : public EditorWindow {
public:
    X11EmbedWindow(VST3Editor& editor, Linux::IRunLoop* runLoop) : editor(editor), runLoop(runLoop) {}
    ~X11EmbedWindow() override;

    bool create(uint32_t parent, std::string& error);
    void setSize(int width, int height) override;
    void tick();
    void drainEvents();

private:
    void handle(xcb_generic_event_t* event);
    void mouse(uint8_t type, uint8_t button, int16_t x, int16_t y, uint16_t state, xcb_timestamp_t time);
    void resizeSurfaces(int width, int height);
    bool surfacesUsable();
    void paint();

    VST3Editor& editor;
    IPtr<Linux::IRunLoop> runLoop;
    RunLoopHandler* handler = nullptr;
    bool fdRegistered = false;
    bool timerRegistered = false;
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t xembedAtom = XCB_ATOM_NONE;
    xcb_atom_t xembedInfoAtom = XCB_ATOM_NONE;
    xcb_visualtype_t* visual = nullptr;
    cairo_device_t* device = nullptr;  // cairo's state for this connection, finished before it closes
    cairo_surface_t* surface = nullptr;
    // The views draw into an image, which a paint copies to the window. Text
    // drawn on an X surface gives cairo state for this connection on the fonts
    // that every window of the process shares; finishing the connection's
    // device then drops the glyphs of the windows still open and leaves
    // allocations queued on their connections (a few kB per close).
    std::unique_ptr<X11BackBuffer> backBuffer;
    int width = 0;
    int height = 0;
    uint16_t lastConfigure = 0;  // sequence number of our latest resize request
    bool ticking = false;
    xcb_timestamp_t lastClickTime = 0;
    int16_t lastClickX = 0;
    int16_t lastClickY = 0;
    uint8_t lastClickButton = 0;
};

// The window may go at the end of the dispatch (a host that removed the
// editor from inside it); this handler outlives that call.
void RunLoopHandler::dispatch(void (X11EmbedWindow::*work)()) {
    if (window == nullptr) return;
    addRef();
    {
        VST3Editor::Dispatch inside(editor);
        (window->*work)();
    }
    release();
}

void RunLoopHandler::onFDIsSet(Linux::FileDescriptor) { dispatch(&X11EmbedWindow::drainEvents); }

void RunLoopHandler::onTimer() { dispatch(&X11EmbedWindow::tick); }

bool X11EmbedWindow::create(uint32_t parent, std::string& error) {
    connection = connectToDisplay(nullptr);
    if (connection == nullptr) {
        error = "cannot open the X display";
        return false;
    }
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, parent), nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, parent), nullptr);
    xcb_screen_t* screen = nullptr;
    if (geometry != nullptr) {
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it)) {
            if (it.data->root == geometry->root) screen = it.data;
        }
    }
    visual = screen != nullptr && attributes != nullptr ? findVisual(screen, attributes->visual) : nullptr;
    std::free(geometry);
    std::free(attributes);
    if (visual == nullptr) {
        error = "the parent window is not usable";
        return false;
    }

    ViewRect size{};
    editor.getSize(&size);
    width = std::max(1, size.getWidth());
    height = std::max(1, size.getHeight());
    window = xcb_generate_id(connection);
    const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK;
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                   XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                   XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_ENTER_WINDOW |
                                   XCB_EVENT_MASK_LEAVE_WINDOW};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, parent, 0, 0, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, mask,
                      values);
    xembedAtom = internAtom(connection, "_XEMBED");
    xembedInfoAtom = internAtom(connection, "_XEMBED_INFO");
    const uint32_t info[] = {0, 0};  // version 0; mapped only when the embedder says so, and by ourselves
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, xembedInfoAtom, xembedInfoAtom, 32, 2, info);
    xcb_map_window(connection, window);

    surface = cairo_xcb_surface_create(connection, window, visual, width, height);
    device = cairo_device_reference(cairo_surface_get_device(surface));
    backBuffer = std::make_unique<X11BackBuffer>(connection, window, *visual);
    resizeSurfaces(width, height);
    xcb_flush(connection);
    roundTrip(connection);
    if (xcb_connection_has_error(connection) != 0) {
        error = "the X connection failed while creating the window";
        return false;
    }

    handler = new RunLoopHandler(this, editor);
    fdRegistered = runLoop->registerEventHandler(handler, xcb_get_file_descriptor(connection)) == kResultOk;
    timerRegistered = runLoop->registerTimer(handler, kTimerMs) == kResultOk;
    if (!timerRegistered) {
        error = "the host's run loop refused a timer";
        return false;
    }
    return true;
}

X11EmbedWindow::~X11EmbedWindow() {
    if (handler != nullptr) {
        if (timerRegistered) runLoop->unregisterTimer(handler);
        if (fdRegistered) runLoop->unregisterEventHandler(handler);
        handler->window = nullptr;
        handler->release();
    }
    backBuffer.reset();
    if (surface != nullptr) {
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    // cairo keeps each connection it has seen in a cache until its device is
    // finished; a closed connection left there is found again by the next
    // editor whose connection lands at the same address.
    if (device != nullptr) {
        cairo_device_finish(device);
        cairo_device_destroy(device);
    }
    if (connection != nullptr) {
        if (window != 0) xcb_destroy_window(connection, window);
        xcb_flush(connection);
        xcb_disconnect(connection);
    }
}

// An embedder may size the window past what the editor takes (it follows its
// own allocation); the editor paints only the part within its limits.
void X11EmbedWindow::resizeSurfaces(int w, int h) {
    const EditorPixels painted = limitEditorSize(w, h);
    width = std::max(1, painted.width);
    height = std::max(1, painted.height);
    // Tests have cairo refuse the size, as it refuses a side past 32767
    // pixels, to see the editor draw again afterwards.
    const bool refused = std::getenv("ZANTREL_EDITOR_SURFACE_REFUSED") != nullptr;
    cairo_xcb_surface_set_size(surface, refused ? static_cast<int>(kMaxEditorSide) + 1 : width, height);
    backBuffer->resize(width, height);
    if (CFrame* frame = editor.getFrame()) frame->invalid();
}

// A cairo surface that once failed (a size it cannot hold) stays failed;
// fresh ones at the current size let the editor draw again.
bool X11EmbedWindow::surfacesUsable() {
    const auto usable = [this] {
        return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
               cairo_surface_status(backBuffer->image()) == CAIRO_STATUS_SUCCESS;
    };
    if (usable()) return true;
    cairo_surface_destroy(surface);
    surface = cairo_xcb_surface_create(connection, window, visual, width, height);
    backBuffer->resize(width, height);
    if (CFrame* frame = editor.getFrame()) frame->invalid();
    return usable();
}

void X11EmbedWindow::setSize(int w, int h) {
    if (connection == nullptr || (w == width && h == height)) return;
    const uint32_t values[] = {static_cast<uint32_t>(std::max(1, w)), static_cast<uint32_t>(std::max(1, h))};
    lastConfigure = static_cast<uint16_t>(
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values).sequence);
    resizeSurfaces(w, h);
    xcb_flush(connection);
}

// Events stop at a removal from inside a handler: the rest wait in the
// queue and go with the connection.
void X11EmbedWindow::drainEvents() {
    while (!editor.isRemovalPending()) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (event == nullptr) break;
        handle(event);
        std::free(event);
    }
}

void X11EmbedWindow::tick() {
    if (ticking) return;  // a host calling back into us from a handler
    ticking = true;
    drainEvents();
    if (!editor.isRemovalPending()) editor.idle();
    if (!editor.isRemovalPending()) paint();
    ticking = false;
}

void X11EmbedWindow::handle(xcb_generic_event_t* event) {
    switch (event->response_type & 0x7F) {  // synthetic events (forwarded by embedders) count too
        case XCB_EXPOSE:
            if (CFrame* frame = editor.getFrame()) frame->invalid();
            break;
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
            if (e->event == window) mouse(event->response_type & 0x7F, e->detail, e->event_x, e->event_y, e->state, e->time);
            break;
        }
        case XCB_MOTION_NOTIFY: {
            auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            if (e->event == window) mouse(XCB_MOTION_NOTIFY, 0, e->event_x, e->event_y, e->state, e->time);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            // A size from before our latest resize request is stale: taking it
            // would leave the surfaces at a size the window no longer has.
            const bool stale = static_cast<int16_t>(static_cast<uint16_t>(e->sequence - lastConfigure)) < 0;
            const EditorPixels painted = limitEditorSize(e->width, e->height);
            if (e->window == window && !stale &&
                (std::max(1, painted.width) != width || std::max(1, painted.height) != height)) {
                resizeSurfaces(e->width, e->height);
            }
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (e->type == xembedAtom && e->format == 32 && e->data.data32[1] == kXEmbedEmbeddedNotify) {
                const uint32_t info[] = {0, kXEmbedMapped};
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, xembedInfoAtom, xembedInfoAtom, 32, 2, info);
            }
            break;
        }
        default: break;
    }
}

void X11EmbedWindow::mouse(uint8_t type, uint8_t button, int16_t x, int16_t y, uint16_t state, xcb_timestamp_t time) {
    CFrame* frame = editor.getFrame();
    if (frame == nullptr || (type != XCB_MOTION_NOTIFY && (button < 1 || button > 3))) return;  // wheel: not used
    const CPoint where(x, y);
    if (type == XCB_BUTTON_PRESS) {
        int32_t buttons = buttonState(button, state);
        if (button == lastClickButton && time - lastClickTime <= kDoubleClickMs &&
            std::abs(x - lastClickX) <= kDoubleClickPixels && std::abs(y - lastClickY) <= kDoubleClickPixels) {
            buttons |= kDoubleClick;
            lastClickButton = 0;
        } else {
            lastClickButton = button;
            lastClickTime = time;
            lastClickX = x;
            lastClickY = y;
        }
        frame->mouseDown(where, buttons);
    } else if (type == XCB_BUTTON_RELEASE) {
        frame->mouseUp(where, buttonState(button, state));
    } else {
        frame->mouseMoved(where, buttonState(0, state));
    }
}

// Nothing dirty, nothing sent. After each band one round trip: the frame is
// on the screen when the tick returns (a host reading the window then sees
// it), a busy X server cannot fall behind by more than a frame, and the
// server has read the shared image before the next band is drawn into it.
void X11EmbedWindow::paint() {
    CFrame* frame = editor.getFrame();
    CRect dirty;
    if (frame == nullptr || !surfacesUsable() || !frame->takeDirtyRect(dirty)) {
        xcb_flush(connection);
        return;
    }
    dirty = CRect(std::floor(dirty.left), std::floor(dirty.top), std::ceil(dirty.right), std::ceil(dirty.bottom));
    dirty.bound(CRect(0, 0, width, height));
    const int left = static_cast<int>(dirty.left);
    const int right = static_cast<int>(dirty.right);
    const int bottom = static_cast<int>(dirty.bottom);
    cairo_surface_t* image = backBuffer->image();
    for (int top = static_cast<int>(dirty.top); top < bottom && left < right;) {
        const int origin = backBuffer->bandOrigin(top);
        const int end = std::min(bottom, origin + backBuffer->rows());
        const CRect band(left, top, right, end);
        cairo_surface_set_device_offset(image, 0, -origin);
        {
            CairoDrawContext context(image);
            cairo_t* cr = context.getCairo();
            cairo_rectangle(cr, band.left, band.top, band.getWidth(), band.getHeight());
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_fill(cr);
            frame->paint(context, band);
        }
        cairo_surface_set_device_offset(image, 0, 0);
        cairo_surface_flush(image);
        if (backBuffer->copiesItself()) {
            backBuffer->copyToWindow(origin, left, top, right - left, end - top);
        } else {
            cairo_t* cr = cairo_create(surface);
            cairo_set_source_surface(cr, image, 0, origin);
            cairo_rectangle(cr, band.left, band.top, band.getWidth(), band.getHeight());
            cairo_fill(cr);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
        }
        roundTrip(connection);
        top = end;
    }
    xcb_flush(connection);
}

}  // namespace

std::unique_ptr<EditorWindow> createX11EmbedWindow(uint32_t parentWindow, VST3Editor& editor, Linux::IRunLoop* runLoop,
                                                   std::string& error) {
    if (runLoop == nullptr) {
        error = "no run loop";
        return nullptr;
    }
    auto window = std::make_unique<X11EmbedWindow>(editor, runLoop);
    if (!window->create(parentWindow, error)) return nullptr;
    return window;
}

}  // namespace VSTGUI
