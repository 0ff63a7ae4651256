#pragma once
// The VST 3 editor built from a UI description: an IPlugView for the platform
// type "X11EmbedWindowID" whose view tree comes from a template of a .uidesc
// file among the bundle's resources. Its delegate (the controller, when it
// derives from VST3EditorDelegate) makes the custom views; standard controls
// with a control tag are bound to the parameter of that ID: a user gesture
// becomes beginEdit, setParamNormalized + performEdit, endEdit on the
// controller, and each idle tick the controls follow values the host set.
//
// The editor keeps no window system in its view tree: attached() opens the
// frame and an X11 child window showing it; open()/close()/idle() drive the
// same frame without any window (offscreen pictures, tests). Nothing blocks
// and no thread is started: window work runs on the host's run loop.

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/controls/control.h"
#include "platform/gui/lib/frame.h"
#include "platform/gui/uidescription/ui_description.h"
#include "platform/vst3/abi/controller.h"
#include "platform/vst3/sdk/editcontroller.h"
#include "platform/vst3/sdk/funknown_impl.h"

namespace VSTGUI {

using UTF8StringPtr = const char*;
class VST3Editor;

class VST3EditorDelegate {
public:
    virtual ~VST3EditorDelegate() = default;
    virtual CView* createCustomView(UTF8StringPtr, const UIAttributes&, const IUIDescription*, VST3Editor*) {
        return nullptr;
    }
    virtual void didOpen(VST3Editor*) {}
    virtual void willClose(VST3Editor*) {}
};

// What shows an open frame on a platform (the X11 child window).
class EditorWindow {
public:
    virtual ~EditorWindow() = default;
    virtual void setSize(int width, int height) = 0;
};

class VST3Editor : public Steinberg::IPlugView,
                   public Steinberg::IPlugViewContentScaleSupport,
                   public IControlListener,
                   public IViewCreatorHook {
public:
    // Reads `xmlFile` from the bundle's resources (or the directory set with
    // setResourceDirectory); a missing file or template leaves an editor of
    // size 0 x 0 that refuses to attach.
    VST3Editor(Steinberg::Vst::EditController* controller, UTF8StringPtr templateName, UTF8StringPtr xmlFile);
    ~VST3Editor() override;

    // Where description files are looked up; empty (the default) means the
    // Resources folder of the bundle holding this code.
    static void setResourceDirectory(const std::string& directory);
    static std::string resourcePath(const std::string& file);

    // FUnknown
    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override;
    Steinberg::uint32 release() override;

    // IPlugView
    Steinberg::tresult isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult removed() override;
    Steinberg::tresult onWheel(float distance) override;
    Steinberg::tresult onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult onFocus(Steinberg::TBool state) override;
    Steinberg::tresult setFrame(Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult canResize() override;
    Steinberg::tresult checkSizeConstraint(Steinberg::ViewRect* rect) override;

    // IPlugViewContentScaleSupport: the host's scale times the zoom sizes the
    // editor. Scales outside 0.25..8 are refused (kResultFalse), the size kept.
    Steinberg::tresult setContentScaleFactor(ScaleFactor factor) override;

    // Zoom of the template's size; asks the host for the new size when
    // attached and keeps the old zoom when it refuses.
    bool setZoomFactor(double zoom);
    double getZoomFactor() const { return zoomFactor; }
    double getContentScaleFactor() const { return contentScale; }

    Steinberg::Vst::EditController* getController() const { return controller; }
    const UIDescription& getUIDescription() const { return description; }
    bool isDescriptionLoaded() const { return loaded; }
    CPoint getTemplateSize() const { return templateSize; }
    // The open frame; null while closed.
    CFrame* getFrame() const { return frame.get(); }

    // Builds the template's view tree and opens it (attached() does this
    // first); false when the description or template is missing.
    bool open();
    // Closes and deletes the view tree.
    void close();
    // One tick of the idle timer: controls follow the controller, then the
    // views' idle calls. The window calls it; offscreen users call it too.
    void idle();

    // The window delivers events and ticks inside a dispatch. The editor
    // stays alive through it, and a removed() from inside (a host closing the
    // editor in reaction to an edit the dispatch caused) takes effect only
    // when the outermost dispatch has unwound, so no handler on the stack
    // loses its view, its frame or its window.
    class Dispatch {
    public:
        explicit Dispatch(VST3Editor& editor);
        ~Dispatch();
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;

    private:
        VST3Editor& editor;
    };
    // True from a removed() inside a dispatch until the dispatch unwinds:
    // the window then delivers nothing more.
    bool isRemovalPending() const { return removalPending; }

    // IControlListener: the bound controls' gestures.
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;

    // IViewCreatorHook
    CView* createCustomView(const std::string& name, const UIAttributes& attributes,
                            const IUIDescription* description) override;
    void viewCreated(CView* view, const UIAttributes& attributes) override;

protected:
    // The window size for a zoom at the current content scale.
    Steinberg::ViewRect rectForZoom(double zoom) const;
    // Applies a new window size (within limitEditorSize) to the frame and the
    // window.
    void applySize(const Steinberg::ViewRect& rect, double zoom);
    // Places the template's picture in the window at the current zoom.
    void layoutFrame();
    bool isAttached() const { return window != nullptr; }

    Steinberg::ViewRect rect{};
    double zoomFactor = 1.0;
    double contentScale = 1.0;

private:
    struct Binding {
        CControl* control;
        Steinberg::Vst::ParamID id;
        int32_t steps;
    };
    double normalizedOf(const Binding& b) const;
    void follow(const Binding& b, double normalized);
    Binding* bindingOf(CControl* control);
    Steinberg::Linux::IRunLoop* findRunLoop() const;
    bool requestSize(const Steinberg::ViewRect& wanted);

    Steinberg::RefCount refCount;
    Steinberg::Vst::EditController* controller;
    Steinberg::IPtr<Steinberg::Vst::EditController> controllerRef;
    VST3EditorDelegate* delegate;
    std::string templateName;
    UIDescription description;
    bool loaded = false;
    CPoint templateSize;
    std::unique_ptr<CFrame> frame;
    CViewContainer* content = nullptr;  // the template's view tree, owned by the frame
    std::vector<Binding> bindings;
    std::vector<Steinberg::Vst::ParamID> parameterIds;  // every parameter of the controller, for the values stamp
    Steinberg::IPtr<Steinberg::IPlugFrame> plugFrame;
    std::unique_ptr<EditorWindow> window;
    bool inResize = false;
    int dispatchDepth = 0;
    bool removalPending = false;
};

// An editor whose size keeps the template's aspect ratio: a new size scales
// the whole picture, never below the minimum zoom.
class AspectRatioVST3Editor : public VST3Editor {
public:
    using VST3Editor::VST3Editor;

    void setMinZoomFactor(double zoom);
    double getMinZoomFactor() const { return minZoom; }

    // The rectangle becomes the template's size at the largest factor that
    // fits inside it (at least the minimum zoom times the content scale,
    // within limitEditorSize), rounded to whole pixels; its origin stays.
    Steinberg::tresult checkSizeConstraint(Steinberg::ViewRect* rect) override;
    // Zooms so the whole template fits the size the host gave, whatever its
    // shape, centred; the margins show the template's background.
    Steinberg::tresult onSize(Steinberg::ViewRect* newSize) override;

private:
    double fittingScale(const Steinberg::ViewRect& rect) const;

    double minZoom = 1.0;
};

}  // namespace VSTGUI
