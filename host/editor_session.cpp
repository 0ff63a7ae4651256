/*
 * Drives a plug-in editor through an X11 window over XCB. open creates the view, connects to the
 * display, creates and maps a top-level window, then attaches the view to it with a PlugFrame that
 * resizes that window on request. Later calls share the one connection and window: they send
 * synthetic pointer events to the window's first child, taken as the plug-in's, and read pixels
 * back with GetImage. close removes the view first, then releases the frame, the run loop and the
 * window, in that order.
 */
#include "host/editor_session.h"

#include <cairo.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zantrel::host {

namespace {

// The pause between run loop ticks, about one frame at 60 Hz.
constexpr auto kTickInterval = std::chrono::milliseconds(16);
constexpr uint32_t kXEmbedEmbeddedNotify = 0;

// Interns the atom, creating it if absent (only_if_exists is 0); a failed reply gives
// XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Some X servers (Xvfb among them) reset a connection made right after
// another closed; a few attempts ride over that.
xcb_connection_t* connectToDisplay(int* screen) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        xcb_connection_t* c = xcb_connect(nullptr, screen);
        // xcb_connect returns a connection object even on failure, so each failed one is
        // disconnected before the next try; after five failures the caller gets null.
        if (xcb_connection_has_error(c) == 0) return c;
        xcb_disconnect(c);
    }
    return nullptr;
}

// GetInputFocus is answered only after the server has handled every earlier request on this
// connection, so waiting for its reply syncs with the server.
void roundTrip(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

}  // namespace

// The host's callback object for the view: resizes on request and offers the run loop.
class PlugFrame : public RefCounted<IPlugFrame> {
public:
    // The frame keeps the run loop alive with its own reference; the session is held only by
    // reference.
    PlugFrame(EditorSession& session, RunLoop* loop, std::function<void(int, int)> resizeWindow)
        : session(session), loop(Ref<RunLoop>::share(loop)), resizeWindow(std::move(resizeWindow)) {}

    tresult queryInterface(const TUID iid, void** obj) override {
        // A view asks the frame for the run loop by querying IRunLoop; the loop itself, not the
        // frame, is handed out and gets the added reference the caller will release.
        if (obj != nullptr && iidEqual(iid, Linux::IRunLoop::iid)) {
            loop->addRef();
            *obj = static_cast<Linux::IRunLoop*>(loop.get());
            return kResultOk;
        }
        return RefCounted<IPlugFrame>::queryInterface(iid, obj);
    }

    // Resizes the window, then tells the view, as most Linux hosts do.
    tresult resizeView(IPlugView* view, ViewRect* newSize) override {
        // Only the session's own view may ask; a request naming any other view is rejected.
        if (view == nullptr || newSize == nullptr || view != session.view()) return kInvalidArgument;
        // Guards against re-entry: if onSize below makes the view ask again, the nested request is
        // refused instead of recursing.
        if (inResize) return kResultFalse;
        inResize = true;
        requests.push_back(*newSize);
        // The window is resized first, through the session's lambda, which also records the new
        // width and height; onSize then gets a local copy, so the caller's rect is left untouched.
        resizeWindow(newSize->getWidth(), newSize->getHeight());
        ViewRect rect = *newSize;
        view->onSize(&rect);
        inResize = false;
        return kResultTrue;
    }

    std::vector<ViewRect> requests;

private:
    EditorSession& session;
    Ref<RunLoop> loop;
    std::function<void(int, int)> resizeWindow;
    bool inResize = false;
};

// Owns the X connection and the host window; destruction destroys the window, flushes so that
// request reaches the server, and disconnects.
struct EditorSession::X11 {
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t xembed = XCB_ATOM_NONE;

    ~X11() {
        if (connection == nullptr) return;
        if (window != 0) xcb_destroy_window(connection, window);
        xcb_flush(connection);
        xcb_disconnect(connection);
    }
};

std::unique_ptr<EditorSession> EditorSession::open(Vst::IEditController* controller, std::string& error) {
    if (controller == nullptr) {
        error = "no controller";
        return nullptr;
    }
    std::unique_ptr<EditorSession> s(new EditorSession);
    // adopt takes over the reference createView returns, so the view is released along with the
    // session.
    s->view_ = Ref<IPlugView>::adopt(controller->createView("editor"));
    if (!s->view_) {
        error = "no editor";
        return nullptr;
    }
    ViewRect rect{};
    // A zero or negative width or height is rejected, since the window is created at exactly this
    // size.
    if (s->view_->getSize(&rect) != kResultOk || rect.getWidth() <= 0 || rect.getHeight() <= 0) {
        error = "the editor reports no size";
        return nullptr;
    }
    s->view_->canResize();

    s->x11_ = std::make_unique<X11>();
    X11& x = *s->x11_;
    int screenIndex = 0;
    x.connection = connectToDisplay(&screenIndex);
    if (x.connection == nullptr) {
        error = "cannot open the X display";
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(x.connection));
    // Advances the roots iterator to the screen xcb_connect chose, stopping early if there are
    // fewer screens.
    for (int i = 0; i < screenIndex && screens.rem; ++i) xcb_screen_next(&screens);
    x.screen = screens.data;
    x.xembed = internAtom(x.connection, "_XEMBED");
    s->width_ = rect.getWidth();
    s->height_ = rect.getHeight();
    x.window = xcb_generate_id(x.connection);
    // Values follow the mask's bit order: back pixel first, then the event mask. Structure notify
    // reports the window's own map; substructure notify reports the plug-in's child window being
    // created.
    const uint32_t values[] = {x.screen->black_pixel,
                               XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(x.connection, XCB_COPY_FROM_PARENT, x.window, x.screen->root, 0, 0,
                      static_cast<uint16_t>(s->width_), static_cast<uint16_t>(s->height_), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, x.screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    const char title[] = "Zantrel Host editor";
    // The length excludes the terminating NUL.
    xcb_change_property(x.connection, XCB_PROP_MODE_REPLACE, x.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    xcb_map_window(x.connection, x.window);
    xcb_flush(x.connection);
    // Attach once the window is mapped, as the SDK's own host does.
    for (xcb_generic_event_t* event = nullptr; (event = xcb_wait_for_event(x.connection)) != nullptr;) {
        const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) break;
    }

    s->runLoop_ = make<RunLoop>();
    EditorSession* self = s.get();
    // The lambda keeps the session pointer, so a resize from the view updates width_ and height_
    // and the same window configureWindow uses, each side at least 1.
    s->frame_ = make<PlugFrame>(*s, s->runLoop_.get(), [self](int w, int h) {
        self->width_ = w;
        self->height_ = h;
        const uint32_t size[] = {static_cast<uint32_t>(std::max(1, w)), static_cast<uint32_t>(std::max(1, h))};
        xcb_configure_window(self->x11_->connection, self->x11_->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             size);
        xcb_flush(self->x11_->connection);
    });
    // The platform type is checked before setFrame, so a view that refuses it never gets the
    // frame.
    if (s->view_->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) {
        error = "the editor does not support X11EmbedWindowID";
        return nullptr;
    }
    s->view_->setFrame(s->frame_.get());
    // The X window ID is passed as the parent pointer's value. On refusal the frame is taken back
    // before the session is dropped.
    if (s->view_->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(x.window)), kPlatformTypeX11EmbedWindowID) !=
        kResultOk) {
        s->view_->setFrame(nullptr);
        error = "the editor refused to attach";
        return nullptr;
    }
    s->attached_ = true;
    // A first pass over events answers any CreateNotify the plug-in's window produced during
    // attached.
    s->handleEvents();
    return s;
}

EditorSession::~EditorSession() { close(); }

void EditorSession::close() {
    // The view lets go of the frame before the frame is released, and the window is destroyed only
    // after the view has been removed from it.
    removeView();
    frame_.reset();
    runLoop_.reset();
    x11_.reset();
}

void EditorSession::removeView() {
    if (!view_) return;
    Ref<IPlugView> view = view_;  // the session's own reference goes last, whatever the view does meanwhile
    if (attached_) view->removed();
    attached_ = false;
    view->setFrame(nullptr);
    view_.reset();
    // addRef then release returns the current count, with the member reference gone and only the
    // local one left: 1 means nobody else holds the view, and 2 means one other holder remains.
    view->addRef();
    viewRefsAtClose_ = view->release();
}

ViewRect EditorSession::size() const {
    ViewRect rect{};
    // Dereferences the view, so it needs an open session; a failing getSize leaves the rect all
    // zeros.
    view_->getSize(&rect);
    return rect;
}

const std::vector<ViewRect>& EditorSession::resizeRequests() const {
    // After close the frame is gone, so an empty list stands in for its requests.
    static const std::vector<ViewRect> none;
    return frame_ ? frame_->requests : none;
}

// Embedders tell their client it is embedded; the plug-in then marks itself mapped.
void EditorSession::handleEvents() {
    X11& x = *x11_;
    // Drains every queued event without blocking.
    while (xcb_generic_event_t* event = xcb_poll_for_event(x.connection)) {
        if ((event->response_type & 0x7F) == XCB_CREATE_NOTIFY) {
            auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            // Only a child created directly in the host window is told; the host window is named
            // as its embedder in the message's fourth word.
            if (e->parent == x.window) {
                xcb_client_message_event_t message{};
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = e->window;
                message.type = x.xembed;
                message.data.data32[0] = XCB_CURRENT_TIME;
                message.data.data32[1] = kXEmbedEmbeddedNotify;
                message.data.data32[3] = x.window;
                // An empty event mask sends the message to the client that created the child
                // window.
                xcb_send_event(x.connection, 0, e->window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
            }
        }
        std::free(event);
    }
    xcb_flush(x.connection);
}

void EditorSession::runTicks(int count) {
    for (int i = 0; i < count; ++i) {
        runLoop_->tick();
        handleEvents();
        std::this_thread::sleep_for(kTickInterval);
    }
    // The last round trip makes sure every request of the final tick reached the server before
    // returning.
    roundTrip(x11_->connection);
}

bool EditorSession::resize(int width, int height) {
    ViewRect rect{0, 0, width, height};
    // checkSizeConstraint may adjust the rect; the adjusted size, not the asked one, goes to the
    // window and onSize. For example, if the view snaps 503 x 300 to 500 x 300, the window becomes
    // 500 x 300.
    if (view_->canResize() != kResultTrue || view_->checkSizeConstraint(&rect) != kResultOk) return false;
    width_ = rect.getWidth();
    height_ = rect.getHeight();
    configureWindow(width_, height_);
    return view_->onSize(&rect) == kResultOk;
}

void EditorSession::resizeIgnoringConstraint(int width, int height) {
    // Clamped to 1..32767 so the window is never empty and each side fits the 16-bit casts in
    // capture().
    width_ = std::clamp(width, 1, 32767);
    height_ = std::clamp(height, 1, 32767);
    configureWindow(width_, height_);
    ViewRect rect{0, 0, width_, height_};
    view_->onSize(&rect);
}

void EditorSession::configureWindow(int width, int height) {
    const uint32_t size[] = {static_cast<uint32_t>(std::max(1, width)), static_cast<uint32_t>(std::max(1, height))};
    xcb_configure_window(x11_->connection, x11_->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(x11_->connection);
}

uint32_t EditorSession::pluginWindow() const {
    X11& x = *x11_;
    // The plug-in's window is taken as the host window's first child in the server's tree; 0 when
    // there is none or the query fails.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x.connection, xcb_query_tree(x.connection, x.window), nullptr);
    uint32_t child = 0;
    if (tree != nullptr && xcb_query_tree_children_length(tree) > 0) child = xcb_query_tree_children(tree)[0];
    std::free(tree);
    return child;
}

std::pair<int, int> EditorSession::pluginWindowSize() const {
    const uint32_t child = pluginWindow();
    if (child == 0) return {0, 0};
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(x11_->connection, xcb_get_geometry(x11_->connection, child), nullptr);
    if (geometry == nullptr) return {0, 0};
    const std::pair<int, int> size{geometry->width, geometry->height};
    std::free(geometry);
    return size;
}

void EditorSession::sendButton(bool press, int x, int y, int button) {
    const uint32_t target = pluginWindow();
    if (target == 0) return;
    xcb_button_press_event_t e{};
    e.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
    e.detail = static_cast<xcb_button_t>(button);
    // Each synthetic event is stamped 10 ms after the previous one, so times rise strictly: 11,
    // 21, 31 and so on.
    e.time = time_ += 10;
    e.root = x11_->screen->root;
    e.event = target;
    e.root_x = e.event_x = static_cast<int16_t>(x);
    e.root_y = e.event_y = static_cast<int16_t>(y);
    // A press carries no button state. A release carries the released button's mask, since X
    // reports state as it was before the event; for example, button 3 shifts Button1Mask by 2,
    // giving Button3Mask.
    e.state = press ? 0 : static_cast<uint16_t>(XCB_BUTTON_MASK_1 << (button - 1));
    e.same_screen = 1;
    sendToPlugin(target, press ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE, &e);
}

// The first round trip has the server take the event; the second can only
// be answered after the server's next flush of all its clients, so the event
// then waits in the plug-in's socket.
void EditorSession::sendToPlugin(uint32_t target, uint32_t eventMask, const void* event) {
    // Propagation is off and the mask names the event's type, so the event reaches the clients
    // that selected it on the target.
    xcb_send_event(x11_->connection, 0, target, eventMask, static_cast<const char*>(event));
    xcb_flush(x11_->connection);
    roundTrip(x11_->connection);
    roundTrip(x11_->connection);
}

void EditorSession::mouseDown(int x, int y, int button) { sendButton(true, x, y, button); }
void EditorSession::mouseUp(int x, int y, int button) { sendButton(false, x, y, button); }

void EditorSession::mouseMove(int x, int y, int buttonHeld) {
    const uint32_t target = pluginWindow();
    if (target == 0) return;
    xcb_motion_notify_event_t e{};
    e.response_type = XCB_MOTION_NOTIFY;
    e.time = time_ += 10;
    e.root = x11_->screen->root;
    e.event = target;
    e.root_x = e.event_x = static_cast<int16_t>(x);
    e.root_y = e.event_y = static_cast<int16_t>(y);
    // buttonHeld 0 means no button is held; otherwise the held button's mask, as for a release.
    e.state = buttonHeld > 0 ? static_cast<uint16_t>(XCB_BUTTON_MASK_1 << (buttonHeld - 1)) : 0;
    e.same_screen = 1;
    sendToPlugin(target, XCB_EVENT_MASK_POINTER_MOTION, &e);
}

void EditorSession::drag(int fromX, int fromY, int toX, int toY, int steps) {
    mouseDown(fromX, fromY);
    runTicks(1);
    for (int i = 1; i <= steps; ++i) {
        // Integer interpolation, with i = steps landing exactly on the end point. For example,
        // going from 0 to 10 in 4 steps moves to 2, 5, 7 and 10.
        mouseMove(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        runTicks(1);
    }
    mouseUp(toX, toY);
    runTicks(1);
}

Screenshot EditorSession::capture() const {
    X11& x = *x11_;
    Screenshot shot;
    // Reads the host window as a Z pixmap with all planes. The data is taken as 4 bytes per pixel
    // in unpadded rows; anything shorter leaves the screenshot 0 x 0.
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        x.connection,
        xcb_get_image(x.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, x.window, 0, 0, static_cast<uint16_t>(width_),
                      static_cast<uint16_t>(height_), ~0u),
        nullptr);
    if (image == nullptr) return shot;
    const int length = xcb_get_image_data_length(image);
    if (length >= width_ * height_ * 4) {
        shot.width = width_;
        shot.height = height_;
        shot.pixels.resize(static_cast<size_t>(width_) * height_);
        std::memcpy(shot.pixels.data(), xcb_get_image_data(image), shot.pixels.size() * 4);
        // The top byte is cleared so each pixel compares as 0xRRGGBB.
        for (uint32_t& p : shot.pixels) p &= 0xFFFFFF;
    }
    std::free(image);
    return shot;
}

bool Screenshot::writePng(const std::string& path) const {
    if (width <= 0 || height <= 0) return false;
    // RGB24 leaves the top byte unused, matching the masked pixels. Rows are copied one at a time
    // because the surface's stride may exceed width x 4.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) std::memcpy(data + y * stride, &pixels[static_cast<size_t>(y) * width], width * 4u);
    // Tells cairo the surface's data was written directly.
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace zantrel::host
