#pragma once
// Checks every editor built from a UI description must pass, offscreen: its
// views laid out without overlaps or clipped text, and its bound controls
// following the values a host sets.

#include <functional>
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

// A value the host sets on the controller reaches each bound control at the
// editor's next idle tick: the last step of a stepped one, 0.25 of the others.
void expectControlsFollowTheHost(VSTGUI::VST3Editor& editor, Steinberg::Vst::EditController& controller);

}  // namespace zantrel::test
