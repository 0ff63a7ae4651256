#pragma once
// A plug-in's editor opened the way a Linux host opens it: a top-level X11
// window of the editor's size, a plug frame that honours resizeView and hands
// out the host's run loop, the view attached to the window as
// "X11EmbedWindowID". The session then runs ticks of the run loop, resizes as
// a user would, sends mouse events into the plug-in's window, and takes
// screenshots. Needs an X display (Xvfb in tests).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/ref.h"
#include "host/run_loop.h"
#include "platform/vst3/abi/controller.h"

namespace zantrel::host {

class PlugFrame;

// A screenshot: rows of 0xRRGGBB pixels.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool writePng(const std::string& path) const;
};

class EditorSession {
public:
    // Creates the controller's "editor" view and opens it; null with a reason
    // in `error` when there is no display, no view ("no editor") or the view
    // refuses.
    static std::unique_ptr<EditorSession> open(Vst::IEditController* controller, std::string& error);
    // removed(), setFrame(nullptr), the view's release, then the window goes.
    void close();
    // Only the view's part of close(): the window and the run loop stay, so
    // a host may call it from inside the view's own calls (an edit callback
    // during a run loop tick) and keep ticking.
    void removeView();
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    IPlugView* view() const { return view_.get(); }
    RunLoop& runLoop() const { return *runLoop_; }
    // The view's size as getSize reports it.
    ViewRect size() const;
    // The host window's current size.
    int windowWidth() const { return width_; }
    int windowHeight() const { return height_; }
    // What the plug-in asked for through resizeView, in order.
    const std::vector<ViewRect>& resizeRequests() const;
    // After close(): the view's references just before the session let go of
    // its own (1 = nobody else holds the view); for leak checks.
    uint32_t viewReferencesAtClose() const { return viewRefsAtClose_; }

    // N rounds of the run loop, about 16 ms apart, each followed by handling
    // the host window's events. The editor finishes a paint with a round
    // trip, so what a tick painted is on the screen when it returns.
    void runTicks(int count);
    // A user drag of the window's size: checkSizeConstraint, then the window
    // and onSize; false when the view refuses.
    bool resize(int width, int height);
    // The window resized as hosts that never ask checkSizeConstraint do
    // (Ardour, a tiling window manager): the window takes the size, then onSize.
    void resizeIgnoringConstraint(int width, int height);

    // Mouse events into the plug-in's window, in window pixels; `button` 1 is
    // the left button. Each returns once the event waits in the plug-in's
    // connection, so the next tick delivers it. drag() is a press, `steps`
    // moves and a release, with a tick after each.
    void mouseDown(int x, int y, int button = 1);
    void mouseMove(int x, int y, int buttonHeld = 1);
    void mouseUp(int x, int y, int button = 1);
    void drag(int fromX, int fromY, int toX, int toY, int steps = 8);

    // The host window's pixels, with the plug-in's window in it.
    Screenshot capture() const;
    // The size the X server gives the plug-in's window (its first child of
    // the host's window); 0 x 0 when there is none.
    std::pair<int, int> pluginWindowSize() const;

private:
    EditorSession() = default;
    struct X11;
    void handleEvents();
    void sendButton(bool press, int x, int y, int button);
    void sendToPlugin(uint32_t target, uint32_t eventMask, const void* event);
    void configureWindow(int width, int height);  // the host's window, at least 1 x 1
    uint32_t pluginWindow() const;

    std::unique_ptr<X11> x11_;
    Ref<RunLoop> runLoop_;
    Ref<PlugFrame> frame_;
    Ref<IPlugView> view_;
    bool attached_ = false;
    int width_ = 0;
    int height_ = 0;
    uint32_t time_ = 1;
    uint32_t viewRefsAtClose_ = 0;
};

}  // namespace zantrel::host
