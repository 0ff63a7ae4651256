/*
 * Offscreen checks on a plug-in editor's view tree. viewsWithRects flattens the tree into a list
 * of views with their rectangles in root coordinates, and most of the other checks walk that list.
 * They test tag binding, overlaps and clipped text (measured with a Cairo context), host values
 * reaching controls after an idle tick, clicks in window pixels and what one tick marks for
 * redrawing. The resource directory is static state on VST3Editor: each createView reads it, so
 * MadeEditor and the name check set it first and clear it afterwards.
 */
#include "tests/platform/gui_support/editor_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/cairo/cairo_context.h"
#include "platform/gui/controls/knob.h"
#include "platform/gui/controls/param_display.h"
#include "tests/support/child_within.h"

namespace zantrel::test {

using namespace VSTGUI;

namespace {

// Goes depth first and pushes each child before its own children. A nested container's children
// are offset by that container's top-left in root coordinates, so a child at 10,20,60,70 inside a
// panel at 100,50 is listed at 110,70,160,120.
void collect(CViewContainer& container, CPoint offset, std::vector<std::pair<CView*, CRect>>& out) {
    for (CView* child : container.getChildren()) {
        CRect r = child->getViewSize();
        r.offset(offset);
        out.emplace_back(child, r);
        if (auto* inner = dynamic_cast<CViewContainer*>(child)) collect(*inner, r.getTopLeft(), out);
    }
}

// Edges count as inside, so a rectangle equal to `outer` passes.
bool inside(const CRect& outer, const CRect& r) {
    return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom;
}

// What a display may show: its title, its entries, or its text over its range.
std::vector<std::string> textsOf(CParamDisplay& display) {
    if (auto* menu = dynamic_cast<COptionMenu*>(&display)) return menu->getEntries();
    if (dynamic_cast<CTextLabel*>(&display) != nullptr) return {display.getDisplayText()};
    const float kept = display.getValue();
    std::vector<std::string> texts;
    // Samples the range at its two ends, just past the low end, at the middle and just short of
    // the top. For min -60 and range 60 the values are -60, -59.76, -30, -0.006 and 0.
    for (float value : {0.0f, 0.004f, 0.5f, 0.9999f, 1.0f}) {
        display.setValue(display.getMin() + value * display.getRange());
        texts.push_back(display.getDisplayText());
    }
    // Puts the value back, so measuring leaves the display as it was found.
    display.setValue(kept);
    return texts;
}

}  // namespace

std::vector<std::pair<CView*, CRect>> viewsWithRects(CViewContainer& root) {
    std::vector<std::pair<CView*, CRect>> out;
    // A zero offset keeps the root's direct children at their own rectangles.
    collect(root, {}, out);
    return out;
}

BoundControls boundControls(VST3Editor& editor) {
    BoundControls counts;
    for (const auto& [v, r] : viewsWithRects(*editor.getFrame())) {
        auto* control = dynamic_cast<CControl*>(v);
        // Labels are skipped here even when they are controls.
        if (control == nullptr || dynamic_cast<CTextLabel*>(v) != nullptr) continue;
        EXPECT_GE(control->getTag(), 0);
        EXPECT_EQ(control->getListener(), &editor) << "control " << control->getTag() << " is not bound";
        // The ternary picks which map to count in. operator[] starts a new tag at 0, so a tag
        // bound to two controls counts 2.
        ++(control->getMouseEnabled() ? counts.editable : counts.readOnly)[control->getTag()];
    }
    return counts;
}

void expectTidyLayout(CFrame& frame, const std::function<bool(CView*)>& drawnOver) {
    const auto all = viewsWithRects(frame);
    const CRect bounds = frame.getViewSize();
    // Containers are skipped because they hold their children by design. The views that
    // `drawnOver` names are left out of every pairwise test.
    auto skip = [&](CView* v) { return dynamic_cast<CViewContainer*>(v) != nullptr || (drawnOver && drawnOver(v)); };
    // The 4×4 image is never drawn on. It only supplies a context whose font metrics measure
    // string widths.
    CairoImage scratch(4, 4);
    auto measure = scratch.createContext();
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& [v, r] = all[i];
        if (skip(v)) continue;
        EXPECT_TRUE(inside(bounds, r)) << "view " << i << " leaves the editor";
        // Each pair is tested once, with j above i, so a pair's overlap is reported only once.
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (skip(all[j].first)) continue;
            EXPECT_FALSE(r.rectOverlap(all[j].second)) << "views " << i << " and " << j << " overlap";
        }
        auto* display = dynamic_cast<CParamDisplay*>(v);
        if (display == nullptr) continue;
        measure->setFont(const_cast<CFontDesc*>(&display->getFont()));
        // A 100-wide display leaves 92 for text. A 100-wide menu leaves 76.
        const double room = r.getWidth() - 8 - (dynamic_cast<COptionMenu*>(v) != nullptr ? 16 : 0);
        for (const std::string& text : textsOf(*display)) {
            EXPECT_LE(measure->getStringWidth(text.c_str()), room) << "\"" << text << "\" is clipped";
        }
    }
}

void expectControlsFollowTheHost(VST3Editor& editor, Steinberg::Vst::EditController& controller) {
    for (const auto& [v, r] : viewsWithRects(*editor.getFrame())) {
        auto* control = dynamic_cast<CControl*>(v);
        // Unlike boundControls, a negative tag is skipped here rather than reported.
        if (control == nullptr || control->getTag() < 0 || dynamic_cast<CTextLabel*>(v) != nullptr) continue;
        const auto id = static_cast<Steinberg::Vst::ParamID>(control->getTag());
        const Steinberg::Vst::ParameterInfo& info = controller.getParameterObject(id)->getInfo();
        // A stepped parameter goes to 1.0, its last step. A continuous one goes to 0.25, away from
        // both ends.
        const double target = info.stepCount > 0 ? 1.0 : 0.25;
        controller.setParamNormalized(id, target);
        // The idle tick carries the controller's new value into the control; the expectations
        // below test that.
        editor.idle();
        if (auto* menu = dynamic_cast<COptionMenu*>(v)) {
            // At normalized 1.0 the menu's index should equal stepCount: with 3 steps, index 3 of
            // entries 0 to 3.
            EXPECT_EQ(menu->getCurrentIndex(), info.stepCount) << "tag " << id;
        } else {
            EXPECT_FLOAT_EQ(control->getValueNormalized(), static_cast<float>(target)) << "tag " << id;
        }
    }
}

void expectOnlyTheNameEditorMakesAnEditor(Steinberg::Vst::IEditController& controller,
                                          const std::string& resourceDirectory) {
    struct Case {
        const char* name;
        bool made;
    };
    // Only the exact lower-case name is expected to make a view. The case variants, the trailing
    // blank, the empty name, null and another name must each give none.
    const Case cases[] = {{"editor", true}, {"Editor", false}, {"EDITOR", false}, {"editor ", false},
                          {"", false},      {nullptr, false},  {"view", false}};
    VST3Editor::setResourceDirectory(resourceDirectory);
    for (const Case& c : cases) {
        Steinberg::IPlugView* view = controller.createView(c.name);
        EXPECT_EQ(view != nullptr, c.made) << (c.name != nullptr ? c.name : "(null)");
        // Each made view is released at once, so no case leaves an editor behind for the next.
        if (view != nullptr) view->release();
    }

    // Descriptions missing, then cut in half: no editor at all.
    namespace fs = std::filesystem;
    // The process id keeps concurrent runs apart. remove_all first clears a folder left by an
    // earlier run with the same id.
    const fs::path broken = fs::temp_directory_path() / ("zantrel-broken-descriptions-" + std::to_string(getpid()));
    fs::remove_all(broken);
    fs::create_directories(broken);
    VST3Editor::setResourceDirectory(broken.string());
    EXPECT_EQ(controller.createView("editor"), nullptr) << "no description";
    for (const auto& entry : fs::directory_iterator(resourceDirectory)) {
        if (entry.path().extension() != ".uidesc") continue;
        const fs::path cut = broken / entry.path().filename();
        fs::copy_file(entry.path(), cut);
        // Each .uidesc copy keeps only the first half of its bytes.
        fs::resize_file(cut, fs::file_size(cut) / 2);
    }
    EXPECT_EQ(controller.createView("editor"), nullptr) << "a description cut short";

    // In the description's place a FIFO, a link to /dev/zero, a folder: no
    // editor, at once. Asked in a child, so an editor that waits for the FIFO
    // or reads on fails the check instead of hanging it.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> impostors = {
        {"a FIFO", [](const fs::path& p) { EXPECT_EQ(mkfifo(p.c_str(), 0600), 0) << p; }},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const auto& [what, make] : impostors) {
        for (const auto& entry : fs::directory_iterator(resourceDirectory)) {
            if (entry.path().extension() != ".uidesc") continue;
            const fs::path impostor = broken / entry.path().filename();
            // The path already holds the cut copy or the last impostor, so it is removed before
            // making the new one in its place.
            fs::remove_all(impostor);
            make(impostor);
        }
        // The view is created in a child process. A result of 1 means an editor was made; no
        // result means the child was still running at 3 s.
        const auto made = exitCodeWithin(std::chrono::seconds(3), [&] {
            Steinberg::IPlugView* view = controller.createView("editor");
            if (view != nullptr) view->release();
            return view != nullptr ? 1 : 0;
        });
        EXPECT_EQ(made, std::optional<int>(0)) << "a description that is " << what
                                                << (made ? ": an editor was made" : ": still reading after 3 s");
    }
    fs::remove_all(broken);
    // Resets the shared directory so later tests do not read from the removed folder.
    VST3Editor::setResourceDirectory("");
}

MadeEditor::MadeEditor(Steinberg::Vst::IEditController& controller, const std::string& resourceDirectory) {
    VST3Editor::setResourceDirectory(resourceDirectory);
    view = controller.createView("editor");
    // If no view was made, the cast gives a null editor too, and operator bool reports the
    // failure.
    editor = static_cast<AspectRatioVST3Editor*>(view);
}

MadeEditor::~MadeEditor() {
    if (view != nullptr) {
        // A count of 0 after this release means the editor went with its last reference.
        EXPECT_EQ(view->release(), 0u) << "the editor outlives its last reference";
    }
    VST3Editor::setResourceDirectory("");
}

std::vector<std::pair<CView*, CRect>> MadeEditor::views() const { return viewsWithRects(*editor->getFrame()); }

void expectEditorSizes(const MadeEditor& made, const EditorSizes& sizes) {
    // Asserted first, because the sizes below depend on a loaded description.
    ASSERT_TRUE(made.editor->isDescriptionLoaded());
    EXPECT_EQ(made.editor->getMinZoomFactor(), sizes.minZoom);
    EXPECT_EQ(made.editor->getZoomFactor(), sizes.zoom);
    EXPECT_EQ(made.editor->getTemplateSize(), sizes.templateSize);
    Steinberg::ViewRect rect{};
    ASSERT_EQ(made.view->getSize(&rect), Steinberg::kResultOk);
    EXPECT_EQ(rect.getWidth(), sizes.width);
    EXPECT_EQ(rect.getHeight(), sizes.height);
    Steinberg::ViewRect tiny{0, 0, 10, 10};
    // Asked to fit 10×10, the editor should grow the rectangle to its minimum size.
    ASSERT_EQ(made.view->checkSizeConstraint(&tiny), Steinberg::kResultOk);
    EXPECT_EQ(tiny.getWidth(), sizes.minWidth);
    EXPECT_EQ(tiny.getHeight(), sizes.minHeight);
    EXPECT_EQ(made.view->isPlatformTypeSupported("X11EmbedWindowID"), Steinberg::kResultTrue);
}

bool clickButton(VST3Editor& editor, int32_t tag) {
    CFrame& frame = *editor.getFrame();
    for (const auto& [v, r] : viewsWithRects(frame)) {
        auto* button = dynamic_cast<COnOffButton*>(v);
        if (button == nullptr || button->getTag() != tag) continue;
        // The frame takes window pixels, so the centre in frame coordinates is scaled by the zoom.
        // At zoom 2 a centre of 50,30 is sent as 100,60. Only a press is sent, to the first
        // matching button.
        frame.mouseDown(CPoint(r.getCenter().x * frame.getZoom(), r.getCenter().y * frame.getZoom()), kLButton);
        return true;
    }
    return false;
}

// The union stays equal to `outer` only when `inner` adds nothing beyond it.
bool covers(const CRect& outer, const CRect& inner) {
    CRect both = outer;
    both.unite(inner);
    return both == outer;
}

CRect redrawnByOneTick(VST3Editor& editor) {
    CFrame& frame = *editor.getFrame();
    // At zoom 1, window pixels equal frame coordinates, so the rectangle returned is in the
    // frame's own terms.
    frame.setZoom(1.0);
    CRect dirty;
    // Discards whatever is already dirty, the zoom change included, so the next take sees only the
    // tick.
    frame.takeDirtyRect(dirty);
    editor.idle();
    return frame.takeDirtyRect(dirty) ? dirty : CRect();
}

}  // namespace zantrel::test
