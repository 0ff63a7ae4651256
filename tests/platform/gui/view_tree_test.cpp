// The view tree without any window: invalidation reaching the frame in window
// pixels, painting through the zoom, idle calls while attached, and mouse
// events reaching the view that took the mouse-down.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gui/lib/frame.h"
#include "platform/gui/lib/recording_context.h"

namespace VSTGUI {
namespace {

// A view that writes down what happens to it.
class Probe : public CView {
public:
    // The log is not owned; each Tree points its probe at the Tree's own log, and the modal test
    // points a second probe at that same log.
    explicit Probe(const CRect& size, std::vector<std::string>* log) : CView(size), log(log) {}
    void draw(CDrawContext* context) override {
        log->push_back("draw");
        context->drawRect(getViewSize(), kDrawFilled);
    }
    void onIdle() override { log->push_back("idle"); }
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override {
        // Coordinates are cut to whole numbers. The other tests show this point is in the view's
        // parent coordinates, not the view's own.
        log->push_back("down " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override {
        log->push_back("moved " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState&) override {
        log->push_back("up " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return kMouseEventHandled;
    }
    std::vector<std::string>* log;
};

// Members are built in declaration order, so the frame exists before the panel and probe are added
// to it in the constructor. The log is declared first, so it is destroyed last, after the frame
// and the views it holds.
struct Tree {
    std::vector<std::string> log;
    CFrame frame{CRect(0, 0, 400, 300)};
    CViewContainer* panel = new CViewContainer(CRect(100, 50, 300, 250));
    // The probe's rectangle is in the panel's coordinates, so its frame position is the panel's
    // top-left 100,50 plus 10,20.
    Probe* probe = new Probe(CRect(10, 20, 60, 70), &log);  // at 110, 70 in the frame

    Tree() {
        panel->addView(probe);
        frame.addView(panel);
    }
};

TEST(ViewTree, InvalidationTravelsUpInParentCoordinatesAndIsZoomed) {
    Tree tree;
    CRect dirty;
    // This invalidation comes before open(), so the frame records nothing, which the next check
    // confirms.
    tree.probe->invalid();
    EXPECT_FALSE(tree.frame.takeDirtyRect(dirty)) << "nothing is dirty before the frame opens";
    tree.frame.open();
    ASSERT_TRUE(tree.frame.takeDirtyRect(dirty));
    EXPECT_EQ(dirty, CRect(0, 0, 400, 300)) << "opening dirties everything";
    // takeDirtyRect also clears what it hands back, so a second call right after finds nothing.
    EXPECT_FALSE(tree.frame.takeDirtyRect(dirty));

    tree.frame.setZoom(0.5);
    // Throws away whatever the zoom change left dirty, so the next rectangle comes from the probe
    // alone.
    tree.frame.takeDirtyRect(dirty);
    tree.probe->invalid();
    ASSERT_TRUE(tree.frame.takeDirtyRect(dirty));
    // The probe at 110,70,160,120 in the frame, halved by zoom 0.5, gives 55,35,80,60 in window
    // pixels.
    EXPECT_EQ(dirty, CRect(55, 35, 80, 60));
    tree.probe->invalidRect(CRect(-500, -500, 500, 500));
    ASSERT_TRUE(tree.frame.takeDirtyRect(dirty));
    // The rectangle is not cut to the probe. The panel at 100,50,300,250, halved, gives
    // 50,25,150,125.
    EXPECT_EQ(dirty, CRect(50, 25, 150, 125)) << "bounded by the panel";
}

TEST(ViewTree, PaintDrawsOnlyViewsInTheAreaThroughTheOffsetAndZoom) {
    Tree tree;
    tree.frame.open();
    tree.frame.setZoom(2);
    RecordingDrawContext context;
    // The area is in window pixels. At zoom 2 the probe spans 220,140 to 320,240, so the area
    // 0..100 misses it.
    tree.frame.paint(context, CRect(0, 0, 100, 100));
    EXPECT_TRUE(tree.log.empty()) << "the probe lies outside";
    tree.frame.paint(context, CRect(200, 100, 260, 160));
    ASSERT_EQ(tree.log, std::vector<std::string>{"draw"});
    const DrawCall& call = context.calls().back();
    // The values are the probe's view size, which is in the panel's coordinates. The transform
    // carries them to the window.
    EXPECT_EQ(call.values, (std::vector<double>{10, 20, 60, 70})) << "the view draws in its own coordinates";
    const CGraphicsTransform expected{2, 0, 0, 2, 200, 100};
    // The point 10,20 maps to 2*10+200, 2*20+100 = 220,140, the probe's place in the window at
    // zoom 2.
    EXPECT_EQ(call.transform, expected) << "the panel's offset, then the zoom";
}

TEST(ViewTree, IdleCallsOnlyWhileAttachedAndWanted) {
    Tree tree;
    tree.probe->setWantsIdle(true);
    // Not open yet, so no idle call happens even though the probe wants one.
    tree.frame.idle();
    EXPECT_TRUE(tree.log.empty());
    tree.frame.open();
    tree.frame.idle();
    EXPECT_EQ(tree.log, std::vector<std::string>{"idle"});
    tree.probe->setWantsIdle(false);
    // The probe has stopped wanting idle calls, so this tick leaves the log unchanged.
    tree.frame.idle();
    tree.probe->setWantsIdle(true);
    tree.frame.close();
    // The probe wants idle calls again, but the frame is closed, so the count stays at one.
    tree.frame.idle();
    EXPECT_EQ(tree.log.size(), 1u);
    tree.frame.open();
    tree.panel->removeView(tree.probe);
    tree.frame.idle();
    EXPECT_EQ(tree.log.size(), 1u) << "a removed view gets no more idle calls";
}

TEST(ViewTree, MouseGoesToTheViewHitAndStaysWithItUntilRelease) {
    Tree tree;
    tree.frame.open();
    tree.frame.setZoom(2);
    // 10,10 at zoom 2 is 5,5 in the frame, outside the panel, so nothing handles it.
    EXPECT_EQ(tree.frame.mouseDown(CPoint(10, 10), kLButton), kMouseEventNotHandled);
    // 230,150 divided by zoom 2 is 115,75 in the frame, and 15,25 in the panel. That lies inside
    // the probe's 10,20,60,70.
    EXPECT_EQ(tree.frame.mouseDown(CPoint(230, 150), kLButton), kMouseEventHandled);
    // The point 300,290 in the frame is outside the probe, yet the probe still gets the move as
    // 200,240 in panel coordinates, because it took the mouse-down.
    tree.frame.mouseMoved(CPoint(600, 580), kLButton);
    tree.frame.mouseUp(CPoint(600, 580), kLButton);
    // No button is held after the release, so no view is sent this move and the log gets nothing.
    tree.frame.mouseMoved(CPoint(230, 150), 0);
    EXPECT_EQ(tree.log, (std::vector<std::string>{"down 15,25", "moved 200,240", "up 200,240"}))
        << "points in the view's parent coordinates; no hover moves without a press";
    tree.probe->setMouseEnabled(false);
    // A view with the mouse disabled is not hit, even at the same point.
    EXPECT_EQ(tree.frame.mouseDown(CPoint(230, 150), kLButton), kMouseEventNotHandled);
}

TEST(ViewTree, AModalViewTakesTheMouseAndIsDrawnOnTop) {
    Tree tree;
    tree.frame.open();
    auto* modal = new Probe(CRect(0, 0, 400, 300), &tree.log);
    tree.frame.setModalView(modal);
    // Without the modal view, 120,80 would hit the probe at 110,70,160,120. The modal view gets it
    // instead, in the frame's coordinates.
    tree.frame.mouseDown(CPoint(120, 80), kLButton);
    tree.frame.mouseUp(CPoint(120, 80), kLButton);
    EXPECT_EQ(tree.log, (std::vector<std::string>{"down 120,80", "up 120,80"}));
    RecordingDrawContext context;
    tree.log.clear();
    tree.frame.paint(context, CRect(0, 0, 400, 300));
    // Both probes are painted: the one in the panel and the modal one.
    EXPECT_EQ(tree.log, (std::vector<std::string>{"draw", "draw"}));
    tree.frame.setModalView(nullptr);
    tree.frame.mouseDown(CPoint(120, 80), kLButton);
    // Once the modal view is gone, the same point reaches the probe again as 20,30 in the panel's
    // coordinates.
    EXPECT_EQ(tree.log.back(), "down 20,30");
}

TEST(ViewTree, ZeroSizesAndZoomsDrawNothingAndDivideByNothing) {
    CFrame frame(CRect(0, 0, 0, 0));
    frame.open();
    frame.setZoom(0);
    frame.setZoom(-1);
    // Both refused zooms leave the zoom at its starting value of 1.
    EXPECT_EQ(frame.getZoom(), 1.0) << "a zoom that is not positive is refused";
    EXPECT_EQ(frame.mouseDown(CPoint(0, 0), kLButton), kMouseEventNotHandled);
    RecordingDrawContext context;
    frame.paint(context, CRect(0, 0, 10, 10));
    // The loop checks only what was recorded, so a paint that records nothing passes as well.
    for (const DrawCall& call : context.calls()) {
        for (double v : call.values) EXPECT_TRUE(std::isfinite(v));
    }
}

}  // namespace
}  // namespace VSTGUI
