#pragma once
// Checks every editor built from a UI description must pass, offscreen: its
// views laid out without overlaps or clipped text, and its bound controls
// following the values a host sets.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/lib/frame.h"
#include "platform/gui/vst3/vst3editor.h"

namespace zantrel::test {

// Every view below `root` with its rectangle in the root's coordinates, in
// drawing order (a container before its children).
std::vector<std::pair<VSTGUI::CView*, VSTGUI::CRect>> viewsWithRects(VSTGUI::CViewContainer& root);

// The open editor's controls (labels aside) counted by tag: those the mouse
// can edit, and the read-only ones (value displays, meters). Each must be
// bound to the editor, by a tag of 0 or more.
struct BoundControls {
    std::map<int32_t, int> editable, readOnly;
};
BoundControls boundControls(VSTGUI::VST3Editor& editor);

// Every view lies inside the frame and on no other view (but those that
// `drawnOver` names, which lie over the others by design); every text a
// display can show fits its box in its font: a label's title, each entry of a
// menu, a bound display's text at both ends and the middle of its range.
void expectTidyLayout(VSTGUI::CFrame& frame, const std::function<bool(VSTGUI::CView*)>& drawnOver = {});

// A value the host sets on the controller reaches each bound control at the
// editor's next idle tick: the last step of a stepped one, 0.25 of the others.
void expectControlsFollowTheHost(VSTGUI::VST3Editor& editor, Steinberg::Vst::EditController& controller);

// createView makes an editor for the name "editor" only, from the
// descriptions in `resourceDirectory`: other letter case, a trailing blank,
// an empty name, null and other names give no view, and neither does
// "editor" when the description file is missing or cut short, or is a FIFO,
// a link to /dev/zero or a folder (at once, not after reading on).
void expectOnlyTheNameEditorMakesAnEditor(Steinberg::Vst::IEditController& controller,
                                          const std::string& resourceDirectory);

// The editor a controller makes for "editor", its description read from
// `resourceDirectory`; on destruction the editor must go with its last
// reference, and the resource directory is reset.
class MadeEditor {
public:
    MadeEditor(Steinberg::Vst::IEditController& controller, const std::string& resourceDirectory);
    ~MadeEditor();
    MadeEditor(const MadeEditor&) = delete;
    MadeEditor& operator=(const MadeEditor&) = delete;

    explicit operator bool() const { return view != nullptr; }
    // Every view of the open editor with its rectangle (viewsWithRects).
    std::vector<std::pair<VSTGUI::CView*, VSTGUI::CRect>> views() const;

    Steinberg::IPlugView* view = nullptr;
    VSTGUI::AspectRatioVST3Editor* editor = nullptr;
};

// A left click in the middle of the on/off button bound to `tag`, through the
// open editor's frame at its zoom; false when there is no such button.
bool clickButton(VSTGUI::VST3Editor& editor, int32_t tag);

// What one idle tick of the open editor marks for redrawing, at zoom 1;
// empty when nothing.
VSTGUI::CRect redrawnByOneTick(VSTGUI::VST3Editor& editor);
// True when `outer` covers all of `inner`.
bool covers(const VSTGUI::CRect& outer, const VSTGUI::CRect& inner);

// The editor made for `Host`'s controller (see ViewHost) from the
// descriptions in `resources()`, for the editor tests of a plug-in.
template <typename Host, std::string (*resources)()>
class EditorFixture : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(made); }
    std::vector<std::pair<VSTGUI::CView*, VSTGUI::CRect>> views() { return made.views(); }

    Host host;
    MadeEditor made{*host.controller, resources()};
    Steinberg::IPlugView* view = made.view;
    VSTGUI::AspectRatioVST3Editor* editor = made.editor;
};

// The editor's zooms as set, its template's size, the size it opens at and
// the size it shrinks to at its minimum zoom; it opens on X11.
struct EditorSizes {
    double minZoom, zoom;
    VSTGUI::CPoint templateSize;
    int width, height, minWidth, minHeight;
};
void expectEditorSizes(const MadeEditor& made, const EditorSizes& sizes);

}  // namespace zantrel::test
