// The battery's editor cases, every bundle's editor open in our host on a
// virtual X display: a host that closes the editor from inside an edit
// callback (hosts do close windows in reaction to edits), at each of begin,
// perform and end, during a drag of a knob and a click on a button, with the
// events read on the connection's notification or in the timer's tick; a
// hundred opens and closes while a second editor stays open, and views of one
// controller closing while another stays open, with the heap where it was;
// and an editor that draws again after cairo refused a surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/component_handler.h"
#include "host/editor_session.h"
#include "platform/gui/controls/knob.h"
#include "platform/gui/uidescription/ui_description.h"
#include "tests/plugins/hostile/hostile_support.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::ComponentHandler;
using host::EditorSession;
using EditKind = ComponentHandler::EditKind;

// Window pixels of the middle of the first knob the mouse can turn and of
// the first on/off button, read from the bundle's own description at the
// editor's opening zoom; {-1, -1} when the editor has none.
struct Targets {
    std::pair<int, int> knob{-1, -1};
    std::pair<int, int> button{-1, -1};
};

class NoCustomViews : public VSTGUI::IViewCreatorHook {
public:
    VSTGUI::CView* createCustomView(const std::string&, const VSTGUI::UIAttributes&,
                                    const VSTGUI::IUIDescription*) override {
        return nullptr;
    }
};

bool editable(IEditController& controller, int32_t tag) {
    for (int32 i = 0; i < controller.getParameterCount(); ++i) {
        ParameterInfo info{};
        if (controller.getParameterInfo(i, info) == kResultOk && static_cast<int32_t>(info.id) == tag) {
            return (info.flags & ParameterInfo::kIsReadOnly) == 0;
        }
    }
    return false;
}

void findTargets(VSTGUI::CViewContainer& container, VSTGUI::CPoint origin, double zoom, IEditController& controller,
                 Targets& targets) {
    for (VSTGUI::CView* view : container.getChildren()) {
        const VSTGUI::CRect r = view->getViewSize();
        const VSTGUI::CPoint at(origin.x + r.left, origin.y + r.top);
        if (auto* inner = dynamic_cast<VSTGUI::CViewContainer*>(view)) {
            findTargets(*inner, at, zoom, controller, targets);
            continue;
        }
        auto* control = dynamic_cast<VSTGUI::CControl*>(view);
        if (control == nullptr || !editable(controller, control->getTag())) continue;
        const std::pair<int, int> middle{static_cast<int>((at.x + r.getWidth() / 2) * zoom),
                                         static_cast<int>((at.y + r.getHeight() / 2) * zoom)};
        if (dynamic_cast<VSTGUI::CKnob*>(view) != nullptr && targets.knob.first < 0) targets.knob = middle;
        if (dynamic_cast<VSTGUI::COnOffButton*>(view) != nullptr && targets.button.first < 0) targets.button = middle;
    }
}

Targets targetsOf(const HostileRow& row, IEditController& controller, int windowWidth) {
    Targets targets;
    const std::filesystem::path resources = std::filesystem::path(builtBundlePath(row.bundle)) / "Contents/Resources";
    for (const auto& entry : std::filesystem::directory_iterator(resources)) {
        VSTGUI::UIDescription description;
        VSTGUI::CPoint size;
        if (entry.path().extension() != ".uidesc" || !description.parseFile(entry.path().string()) ||
            !description.getTemplateSize("view", size) || !(size.x > 0)) {
            continue;
        }
        NoCustomViews hook;
        std::unique_ptr<VSTGUI::CViewContainer> tree(description.createView("view", &hook));
        if (tree) findTargets(*tree, {0, 0}, windowWidth / size.x, controller, targets);
    }
    return targets;
}

// The host's handler that closes the editor at one kind of edit, once.
class ClosingHandler : public ComponentHandler {
public:
    tresult beginEdit(ParamID id) override { return at(EditKind::begin, ComponentHandler::beginEdit(id)); }
    tresult performEdit(ParamID id, ParamValue value) override {
        return at(EditKind::perform, ComponentHandler::performEdit(id, value));
    }
    tresult endEdit(ParamID id) override { return at(EditKind::end, ComponentHandler::endEdit(id)); }

    EditKind closeAt = EditKind::begin;
    std::function<void()> close;
    bool closed = false;

private:
    tresult at(EditKind kind, tresult result) {
        if (kind == closeAt && !closed && close) {
            closed = true;
            close();
        }
        return result;
    }
};

class HostileEditorClose : public testing::TestWithParam<HostileRow> {
protected:
    void SetUp() override {
        s = startBundle(GetParam(), 48000.0);
        ASSERT_TRUE(s);
        handler = host::make<ClosingHandler>();
        s->controller()->setComponentHandler(handler.get());
    }
    void TearDown() override {
        if (s) s->controller()->setComponentHandler(nullptr);
    }

    // Opens an editor, arms the handler to remove the view at `kind`, runs
    // `gesture`, then ticks on: the editor must be gone from the run loop.
    void closeDuring(EditKind kind, const char* gestureName,
                     const std::function<void(EditorSession&, const Targets&)>& gesture) {
        std::string error;
        auto session = EditorSession::open(s->controller(), error);
        ASSERT_NE(session, nullptr) << error;
        session->runLoop().setDescriptorsSilent(timerOnly);
        const Targets targets = targetsOf(GetParam(), *s->controller(), session->windowWidth());
        session->runTicks(1);
        handler->closeAt = kind;
        handler->closed = false;
        EditorSession* raw = session.get();
        handler->close = [raw] { raw->removeView(); };
        gesture(*session, targets);
        session->runTicks(2);
        handler->close = nullptr;
        if (!handler->closed) return;  // the gesture made no edit of this kind
        EXPECT_EQ(session->runLoop().timerCount(), 0u) << gestureName << ": the editor's timer outlived it";
        EXPECT_EQ(session->runLoop().handlerCount(), 0u) << gestureName << ": its connection outlived it";
        ++closes;
    }

    void closeAtEachEdit();

    BundleSession s;
    host::Ref<ClosingHandler> handler;
    bool timerOnly = false;  // the run loop never reports the editor's connection readable
    int closes = 0;
};

void HostileEditorClose::closeAtEachEdit() {
    const auto drag = [](EditorSession& session, const Targets& t) {
        ASSERT_GE(t.knob.first, 0) << "no knob in the description";
        session.drag(t.knob.first, t.knob.second, t.knob.first, t.knob.second - 40, 4);
    };
    const auto click = [](EditorSession& session, const Targets& t) {
        const auto at = t.button.first >= 0 ? t.button : t.knob;
        session.mouseDown(at.first, at.second);
        session.runTicks(1);
        session.mouseUp(at.first, at.second);
        session.runTicks(1);
    };
    for (EditKind kind : {EditKind::begin, EditKind::perform, EditKind::end}) {
        closeDuring(kind, "drag", drag);
        closeDuring(kind, "click", click);
    }
    EXPECT_GE(closes, 4) << "a drag closes at each of begin, perform and end, a click at least at begin";
}

TEST_P(HostileEditorClose, TheHostRemovesTheViewInsideEachEditCallback) { closeAtEachEdit(); }

// A host whose descriptor notifications never arrive: the editor reads its
// X events in its timer's tick, so each edit, and the removal inside it,
// happens inside onTimer.
TEST_P(HostileEditorClose, TheHostRemovesTheViewInsideAnEditItsTimerDelivered) {
    timerOnly = true;
    closeAtEachEdit();
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileEditorClose, testing::ValuesIn(kHostileRows), rowName);

// A hundred editors opened, drawn and closed while another stays open: the
// X connections come and go while cairo still knows the other one. Nothing
// may crash, and after the first twenty (font and glyph caches filled) the
// heap stays within what the caches and the allocator move by, below 800
// bytes an editor; a connection's cairo state left behind is several kB.
class HostileEditorCycles : public testing::TestWithParam<HostileRow> {};

TEST_P(HostileEditorCycles, AHundredOpensBesideASecondEditorKeepTheHeapFlat) {
    BundleSession s = startBundle(GetParam(), 48000.0);
    ASSERT_TRUE(s);
    BundleSession other = startBundle(GetParam(), 48000.0);
    ASSERT_TRUE(other);
    std::string error;
    auto staying = EditorSession::open(other->controller(), error);
    ASSERT_NE(staying, nullptr) << error;
    staying->runTicks(1);
    const int cycles = hostileCount("ZANTREL_HOSTILE_EDITOR_CYCLES", 100);
    size_t warm = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        {
            auto session = EditorSession::open(s->controller(), error);
            ASSERT_NE(session, nullptr) << "cycle " << cycle << ": " << error;
            session->runLoop().tick();  // drawn once
        }
        staying->runLoop().tick();
        if (cycle == 20) warm = liveHeapBytes();
    }
    const size_t end = liveHeapBytes();
    EXPECT_LE(end, warm + 64 * 1024) << "heap grew by " << static_cast<long>(end) - static_cast<long>(warm)
                                     << " bytes over " << cycles - 20 << " editors";
    const host::Screenshot shot = staying->capture();
    ASSERT_GT(shot.width, 0);
}

// Hosts open a second view of the same controller (a second window of one
// plug-in). Views open beside the one open, both redraw their values, then
// the older one closes: each view closes once while another of the same
// controller stays open and draws on. Nothing allocated while a view closes
// may outlive the close (counted where a sanitizer allocator runs: cairo
// finishing one connection used to queue a few kB on the fonts of the
// other), and the heap stays flat as in the cycles above.
class HostileEditorViewsOfOneController : public testing::TestWithParam<HostileRow> {};

TEST_P(HostileEditorViewsOfOneController, EachClosesWhileAnotherStaysOpen) {
    BundleSession s = startBundle(GetParam(), 48000.0);
    ASSERT_TRUE(s);
    IEditController& controller = *s->controller();
    const auto moveEveryValue = [&controller] {
        for (int32 i = 0; i < controller.getParameterCount(); ++i) {
            ParameterInfo info{};
            if (controller.getParameterInfo(i, info) != kResultOk) continue;
            controller.setParamNormalized(info.id, controller.getParamNormalized(info.id) < 0.5 ? 0.7 : 0.2);
        }
    };
    std::string error;
    auto older = EditorSession::open(&controller, error);
    ASSERT_NE(older, nullptr) << error;
    older->runTicks(1);
    const int cycles = hostileCount("ZANTREL_HOSTILE_EDITOR_CYCLES", 100);
    size_t warm = 0;
    Outliving mostOutliving;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        auto newer = EditorSession::open(&controller, error);
        ASSERT_NE(newer, nullptr) << "cycle " << cycle << ": " << error;
        newer->runLoop().tick();
        moveEveryValue();
        older->runLoop().tick();
        newer->runLoop().tick();
        // The older view closes beside the newer one; in sanitizer builds
        // nothing allocated while it closes may outlive that.
        const Outliving outliving = allocationsOutliving([&] { older = std::move(newer); });
        if (cycle > 20 && outliving.allocations >= mostOutliving.allocations) mostOutliving = outliving;
        moveEveryValue();
        older->runLoop().tick();
        if (cycle == 20) warm = liveHeapBytes();
    }
    if (mostOutliving.allocations >= 0) {
        EXPECT_EQ(mostOutliving.allocations, 0) << mostOutliving.bytes << " bytes allocated while a view closed outlived its close";
    }
    const size_t end = liveHeapBytes();
    EXPECT_LE(end, warm + 64 * 1024) << "heap grew by " << static_cast<long>(end) - static_cast<long>(warm)
                                     << " bytes over " << cycles - 20 << " views closed";
    const host::Screenshot shot = older->capture();
    ASSERT_GT(shot.width, 0);
    older->close();
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileEditorCycles, testing::ValuesIn(kHostileRows), rowName);
INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileEditorViewsOfOneController, testing::ValuesIn(kHostileRows), rowName);

// A surface cairo refuses (as it refuses a side past 32767 pixels; the
// editor never asks for one, so the test has it refused) stays failed: the
// editor must make fresh surfaces and draw again. Values the host then sets
// show (a failed surface keeps the old pixels on the screen).
class HostileEditorSurfaces : public testing::TestWithParam<HostileRow> {};

TEST_P(HostileEditorSurfaces, AfterASurfaceCairoRefusedTheEditorDrawsAgain) {
    BundleSession s = startBundle(GetParam(), 48000.0);
    ASSERT_TRUE(s);
    std::string error;
    auto session = EditorSession::open(s->controller(), error);
    ASSERT_NE(session, nullptr) << error;
    session->runTicks(1);
    const int width = session->windowWidth(), height = session->windowHeight();
    const host::Screenshot before = session->capture();
    setenv("ZANTREL_EDITOR_SURFACE_REFUSED", "1", 1);
    ViewRect wider{0, 0, width + 40, height};
    ASSERT_EQ(session->view()->onSize(&wider), kResultOk);
    unsetenv("ZANTREL_EDITOR_SURFACE_REFUSED");
    session->runTicks(1);
    ViewRect normal{0, 0, width, height};
    ASSERT_EQ(session->view()->onSize(&normal), kResultOk);
    session->runTicks(1);
    IEditController& controller = *s->controller();
    for (int32 i = 0; i < controller.getParameterCount(); ++i) {
        ParameterInfo info{};
        if (controller.getParameterInfo(i, info) != kResultOk) continue;
        controller.setParamNormalized(info.id, controller.getParamNormalized(info.id) < 0.5 ? 1.0 : 0.0);
    }
    session->runTicks(1);
    const host::Screenshot after = session->capture();
    ASSERT_EQ(after.width, before.width);
    long differing = 0;
    for (size_t i = 0; i < before.pixels.size(); ++i) differing += before.pixels[i] != after.pixels[i];
    EXPECT_GT(differing, 100) << "the values moved but the picture did not";
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileEditorSurfaces, testing::ValuesIn(kHostileRows), rowName);

}  // namespace
}  // namespace zantrel::test
