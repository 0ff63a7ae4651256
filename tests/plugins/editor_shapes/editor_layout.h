#pragma once
// What a host-side test knows of a built bundle's editor without looking
// inside the plug-in: the controls its UI description places, read from the
// bundle's own description file, where they land in a window of any size,
// and when the window's picture is there to be checked.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/editor_session.h"
#include "platform/gui/lib/geometry.h"

namespace zantrel::test {

enum class ControlKind { knob, button, menu, display };

struct PlacedControl {
    ControlKind kind;
    Steinberg::Vst::ParamID id;
    VSTGUI::CRect rect;   // in the template's points
    int32_t entries = 0;  // a menu's choices
};

struct EditorLayout {
    VSTGUI::CPoint templateSize;
    uint32_t background = 0;  // the template's colour, 0xRRGGBB
    std::vector<PlacedControl> controls;
};

// The layout of the bundle's description (the one .uidesc in its Resources),
// its controls bound to parameters the controller lists; empty template size
// when there is none.
EditorLayout readEditorLayout(const std::string& bundlePath, Steinberg::Vst::IEditController& controller);

// Where the editor shows its template in a window of `width` x `height`: the
// zoom that fits it whole (at least `minScale`) and the margins that centre it.
struct Placement {
    double scale, left, top;
    VSTGUI::CPoint toWindow(const VSTGUI::CPoint& p) const { return {left + p.x * scale, top + p.y * scale}; }
};
Placement expectedPlacement(const EditorLayout& layout, int width, int height, double minScale);

// Runs the editor's run loop until the host window shows a settled picture:
// the window's size, what `ready` checks, and the same pixels as the round
// before. Each round is one tick and one X round trip (the capture), so it
// waits for the paint itself, never for a fixed time.
template <typename Ready>
host::Screenshot settledCapture(host::EditorSession& session, Ready&& ready) {
    host::Screenshot last;
    for (int round = 0; round < 60; ++round) {
        session.runLoop().tick();
        host::Screenshot shot = session.capture();
        const bool settled = shot.width == session.windowWidth() && shot.height == session.windowHeight() &&
                             ready(shot) && shot.pixels == last.pixels;
        last = std::move(shot);
        if (settled) return last;
    }
    ADD_FAILURE() << "the editor's picture did not settle at " << session.windowWidth() << " x "
                  << session.windowHeight();
    return last;
}

// One tick of the editor's run loop: it reads the X events the host sent
// before (each send ends in a round trip, so they have arrived) and paints.
inline void tickOnce(host::EditorSession& session) { session.runLoop().tick(); }

}  // namespace zantrel::test
