#pragma once
// Checks every editor built from a UI description must pass, offscreen: its
// size and zoom, its views laid out without overlaps or clipped text, and its
// bound controls following the values a host sets.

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

// Every view lies inside the frame and on no other view (but those that
// `drawnOver` names, which lie over the others by design); every text a
// display can show fits its box in its font: a label's title, each entry of a
// menu, a bound display's text at both ends and the middle of its range.
void expectTidyLayout(VSTGUI::CFrame& frame, const std::function<bool(VSTGUI::CView*)>& drawnOver = {});

// The open editor's controls (labels aside) counted by tag: those the mouse
// can edit, and the read-only ones (value displays, meters). Each must be
// bound to the editor, by a tag of 0 or more.
struct BoundControls {
    std::map<int32_t, int> editable, readOnly;
};
BoundControls boundControls(VSTGUI::VST3Editor& editor);

// The editor's description is loaded; it opens at `zoom` of its template's
// size, a host may shrink it to `minZoom` of that size and no further, and it
// embeds in an X11 window.
void expectEditorZoom(VSTGUI::AspectRatioVST3Editor& editor, double minZoom, double zoom);

// createView gives an editor for "editor" and for nothing else: not another
// letter case, a trailing blank, an empty or null name, or another word.
void expectOnlyTheNameEditorMakesAnEditor(Steinberg::Vst::IEditController& controller);

// A value the host sets on the controller reaches each bound control at the
// editor's next idle tick: the last step of a stepped one, 0.25 of the others.
void expectControlsFollowTheHost(VSTGUI::VST3Editor& editor, Steinberg::Vst::EditController& controller);

// An editor opened offscreen from the description in the folder that
// `resources` names, by the controller of a ViewHost (a test controller with
// a recording handler); released, and checked to be freed, after the test.
template <typename ViewHost, std::string (*resources)()>
class DescribedEditorTest : public testing::Test {
protected:
    void SetUp() override {
        VSTGUI::VST3Editor::setResourceDirectory(resources());
        view = host.controller->createView("editor");
        ASSERT_NE(view, nullptr);
        editor = static_cast<VSTGUI::AspectRatioVST3Editor*>(view);
    }
    void TearDown() override {
        if (view != nullptr) {
            EXPECT_EQ(view->release(), 0u);
        }
        VSTGUI::VST3Editor::setResourceDirectory("");
    }
    std::vector<std::pair<VSTGUI::CView*, VSTGUI::CRect>> views() { return viewsWithRects(*editor->getFrame()); }

    ViewHost host;
    Steinberg::IPlugView* view = nullptr;
    VSTGUI::AspectRatioVST3Editor* editor = nullptr;
};

}  // namespace zantrel::test
