#include "platform/gui/vst3/vst3editor.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gui/controls/param_display.h"
#include "platform/gui/lib/hash_bytes.h"
#include "platform/gui/vst3/editor_size_limit.h"
#include "platform/gui/x11/x11_embed_window.h"

namespace VSTGUI {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

std::string& resourceDirectory() {
    static std::string directory;
    return directory;
}

// The folder of the shared library holding this code: Name.vst3/Contents/<arch>-linux.
std::string moduleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&moduleFolder), &info) == 0 || info.dli_fname == nullptr) return {};
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string narrow(const char16_t* text) {
    std::string out;
    for (; *text != 0 && out.size() < 127; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

// No size the editor takes or offers exceeds the limits of a window it can
// paint. Hosts may hand rectangles spanning the whole int32 range: their
// sides are taken in 64 bits, an inverted side counts as 0.
EditorPixels limitedSize(const ViewRect& r) {
    return limitEditorSize(int64_t{r.right} - r.left, int64_t{r.bottom} - r.top);
}

// Content scales outside this range come from broken hosts: a near-zero one
// leaves nothing to see, a huge one makes every redraw take seconds.
constexpr double kMinContentScale = 0.25;
constexpr double kMaxContentScale = 8.0;

}  // namespace

void VST3Editor::setResourceDirectory(const std::string& directory) { resourceDirectory() = directory; }

std::string VST3Editor::resourcePath(const std::string& file) {
    if (!resourceDirectory().empty()) return resourceDirectory() + "/" + file;
    return moduleFolder() + "/../Resources/" + file;
}

VST3Editor::VST3Editor(EditController* controller, UTF8StringPtr templateName, UTF8StringPtr xmlFile)
    : controller(controller),
      controllerRef(controller),
      delegate(dynamic_cast<VST3EditorDelegate*>(controller)),
      templateName(templateName != nullptr ? templateName : "") {
    loaded = xmlFile != nullptr && description.parseFile(resourcePath(xmlFile)) &&
             description.getTemplateSize(this->templateName, templateSize);
    rect = rectForZoom(zoomFactor);
}

VST3Editor::~VST3Editor() {
    window.reset();
    close();
}

tresult VST3Editor::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    if (offerInterface<IPlugView>(this, iid, obj) || offerInterface<IPlugViewContentScaleSupport>(this, iid, obj) ||
        offerInterface<FUnknown, IPlugView>(this, iid, obj)) {
        return kResultOk;
    }
    return noInterface(obj);
}

uint32 VST3Editor::addRef() { return refCount.increment(); }
uint32 VST3Editor::release() { return releaseObject(this, refCount); }

tresult VST3Editor::isPlatformTypeSupported(FIDString type) {
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

Linux::IRunLoop* VST3Editor::findRunLoop() const {
    for (FUnknown* source : {static_cast<FUnknown*>(plugFrame.get()), controller->getHostContext()}) {
        void* obj = nullptr;
        if (source != nullptr && source->queryInterface(Linux::IRunLoop::iid.bytes, &obj) == kResultOk && obj != nullptr) {
            auto* loop = static_cast<Linux::IRunLoop*>(obj);
            loop->release();  // the window keeps its own reference
            return loop;
        }
    }
    return nullptr;
}

tresult VST3Editor::attached(void* parent, FIDString type) {
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue || isAttached()) return kResultFalse;
    Linux::IRunLoop* runLoop = findRunLoop();
    if (runLoop == nullptr || !open()) return kResultFalse;
    std::string error;
    window = createX11EmbedWindow(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parent)), *this, runLoop, error);
    if (!window) {
        close();
        return kResultFalse;
    }
    if (delegate != nullptr) delegate->didOpen(this);
    return kResultOk;
}

tresult VST3Editor::removed() {
    if (!isAttached() || removalPending) return kResultFalse;
    if (delegate != nullptr) delegate->willClose(this);
    if (dispatchDepth > 0) {
        removalPending = true;
        return kResultOk;
    }
    window.reset();
    close();
    return kResultOk;
}

VST3Editor::Dispatch::Dispatch(VST3Editor& editor) : editor(editor) {
    editor.addRef();
    ++editor.dispatchDepth;
}

VST3Editor::Dispatch::~Dispatch() {
    if (--editor.dispatchDepth == 0 && editor.removalPending) {
        editor.removalPending = false;
        editor.window.reset();
        editor.close();
    }
    editor.release();  // may be the last reference, when the host let go inside the dispatch
}

tresult VST3Editor::onWheel(float) { return kResultFalse; }
tresult VST3Editor::onKeyDown(char16, int16, int16) { return kResultFalse; }
tresult VST3Editor::onKeyUp(char16, int16, int16) { return kResultFalse; }
tresult VST3Editor::onFocus(TBool) { return kResultOk; }
tresult VST3Editor::canResize() { return kResultTrue; }

tresult VST3Editor::getSize(ViewRect* size) {
    if (size == nullptr) return kInvalidArgument;
    *size = rect;
    return kResultOk;
}

tresult VST3Editor::onSize(ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    applySize(*newSize, zoomFactor);
    return kResultOk;
}

tresult VST3Editor::setFrame(IPlugFrame* f) {
    plugFrame = f;
    return kResultOk;
}

tresult VST3Editor::checkSizeConstraint(ViewRect* r) {
    if (r == nullptr) return kInvalidArgument;
    *r = rect;  // the plain editor keeps its size
    return kResultOk;
}

tresult VST3Editor::setContentScaleFactor(ScaleFactor factor) {
    if (!(factor >= kMinContentScale && factor <= kMaxContentScale)) return kResultFalse;
    const double old = contentScale;
    contentScale = factor;
    if (!requestSize(rectForZoom(zoomFactor))) {
        contentScale = old;
        return kResultFalse;
    }
    return kResultOk;
}

bool VST3Editor::setZoomFactor(double zoom) {
    if (!(zoom > 0) || zoom > 16) return false;
    const double old = zoomFactor;
    zoomFactor = zoom;
    if (!requestSize(rectForZoom(zoom))) {
        zoomFactor = old;
        return false;
    }
    return true;
}

// Before attach the size is simply taken; once attached the host decides and
// answers with onSize (some hosts do not, so the size is applied here then).
bool VST3Editor::requestSize(const ViewRect& wanted) {
    if (!isAttached() || !plugFrame) {
        applySize(wanted, zoomFactor);
        return true;
    }
    if (inResize) return false;
    inResize = true;
    ViewRect request = wanted;
    const bool ok = plugFrame->resizeView(this, &request) == kResultOk;
    inResize = false;
    if (ok && (rect.getWidth() != wanted.getWidth() || rect.getHeight() != wanted.getHeight())) {
        applySize(wanted, zoomFactor);
    }
    return ok;
}

ViewRect VST3Editor::rectForZoom(double zoom) const {
    const double scale = zoom * contentScale;
    const auto side = [](double v) { return static_cast<int64_t>(std::clamp<double>(std::round(v), 0, kMaxEditorSide)); };
    const EditorPixels size = limitEditorSize(side(templateSize.x * scale), side(templateSize.y * scale));
    return {0, 0, size.width, size.height};
}

void VST3Editor::applySize(const ViewRect& r, double zoom) {
    const EditorPixels size = limitedSize(r);
    rect = {0, 0, size.width, size.height};
    zoomFactor = zoom;
    layoutFrame();
    if (window) window->setSize(rect.getWidth(), rect.getHeight());
}

// The frame covers the whole window; the template's picture sits in its
// middle (at the top left when the window is smaller), the margins showing
// the frame's background, which is the template's. Margins are whole window
// pixels so the picture keeps its pixel grid.
void VST3Editor::layoutFrame() {
    if (!frame || content == nullptr) return;
    const double scale = zoomFactor * contentScale;
    const double left = std::floor(std::max(0.0, (rect.getWidth() - templateSize.x * scale) / 2));
    const double top = std::floor(std::max(0.0, (rect.getHeight() - templateSize.y * scale) / 2));
    // Spare room under a pixel (a size rounded from the zoom) is no margin.
    const auto extent = [scale](double points, int32 pixels) {
        return pixels - points * scale >= 1 ? pixels / scale : points;
    };
    frame->setZoom(scale);
    frame->setViewSize(CRect(0, 0, extent(templateSize.x, rect.getWidth()), extent(templateSize.y, rect.getHeight())));
    content->setViewSize(CRect(left / scale, top / scale, left / scale + templateSize.x, top / scale + templateSize.y));
}

bool VST3Editor::open() {
    if (frame) return true;
    if (!loaded) return false;
    frame = std::make_unique<CFrame>(CRect(0, 0, templateSize.x, templateSize.y));
    CViewContainer* content = description.createView(templateName, this);
    if (content == nullptr) {
        frame.reset();
        bindings.clear();
        return false;
    }
    content->setViewSize(CRect(0, 0, templateSize.x, templateSize.y), false);
    frame->setBackgroundColor(content->getBackgroundColor());
    frame->addView(content);
    this->content = content;
    layoutFrame();
    for (const Binding& b : bindings) follow(b, controller->getParamNormalized(b.id));
    parameterIds.clear();
    for (int32 i = 0; i < controller->getParameterCount(); ++i) {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk) parameterIds.push_back(info.id);
    }
    frame->open();
    return true;
}

void VST3Editor::close() {
    if (!frame) return;
    frame->close();
    bindings.clear();
    content = nullptr;
    frame.reset();
}

void VST3Editor::idle() {
    if (!frame) return;
    for (const Binding& b : bindings) {
        if (!b.control->isEditing()) follow(b, controller->getParamNormalized(b.id));
    }
    uint64_t stamp = kHashSeed;
    for (ParamID id : parameterIds) {
        const double value = controller->getParamNormalized(id);
        stamp = hashBytes(stamp, &value, sizeof value);
    }
    frame->setValuesStamp(stamp);
    frame->idle();
}

double VST3Editor::normalizedOf(const Binding& b) const {
    if (b.steps > 0) return std::clamp(static_cast<double>(b.control->getValue()) / b.steps, 0.0, 1.0);
    return b.control->getValueNormalized();
}

// A stepped parameter's control holds the step index, the others the normalised value.
void VST3Editor::follow(const Binding& b, double normalized) {
    if (!std::isfinite(normalized)) return;
    if (b.steps > 0) {
        b.control->setValue(static_cast<float>(std::min<double>(b.steps, std::floor(normalized * (b.steps + 1)))));
    } else {
        b.control->setValue(static_cast<float>(normalized));
    }
}

VST3Editor::Binding* VST3Editor::bindingOf(CControl* control) {
    for (Binding& b : bindings) {
        if (b.control == control) return &b;
    }
    return nullptr;
}

void VST3Editor::controlBeginEdit(CControl* control) {
    if (const Binding* b = bindingOf(control)) controller->beginEdit(b->id);
}

void VST3Editor::valueChanged(CControl* control) {
    const Binding* b = bindingOf(control);
    if (b == nullptr) return;
    const double normalized = normalizedOf(*b);
    controller->setParamNormalized(b->id, normalized);
    controller->performEdit(b->id, normalized);
    for (const Binding& other : bindings) {
        if (other.id == b->id && other.control != control) follow(other, controller->getParamNormalized(b->id));
    }
}

void VST3Editor::controlEndEdit(CControl* control) {
    if (const Binding* b = bindingOf(control)) controller->endEdit(b->id);
}

CView* VST3Editor::createCustomView(const std::string& name, const UIAttributes& attributes,
                                    const IUIDescription* desc) {
    return delegate != nullptr ? delegate->createCustomView(name.c_str(), attributes, desc, this) : nullptr;
}

// Controls tagged with a parameter ID take the parameter's range and follow it;
// a read-only parameter's control only shows its value.
void VST3Editor::viewCreated(CView* view, const UIAttributes&) {
    auto* control = dynamic_cast<CControl*>(view);
    if (control == nullptr || control->getTag() < 0 || dynamic_cast<CTextLabel*>(view) != nullptr) return;
    const auto id = static_cast<ParamID>(control->getTag());
    const Parameter* parameter = controller->getParameterObject(id);
    if (parameter == nullptr) return;
    const ParameterInfo& info = parameter->getInfo();
    const int32_t steps = std::max(0, info.stepCount);
    auto* menu = dynamic_cast<COptionMenu*>(view);
    if (menu != nullptr && steps > 0) {
        std::vector<std::string> entries;
        for (int32_t i = 0; i <= steps; ++i) {
            String128 text{};
            controller->getParamStringByValue(id, static_cast<double>(i) / steps, text);
            entries.push_back(narrow(text));
        }
        menu->setEntries(std::move(entries));
    } else {
        control->setMin(0);
        control->setMax(1);
    }
    const Binding binding{control, id, menu != nullptr ? steps : 0};
    control->setDefaultValue(binding.steps > 0 ? static_cast<float>(std::round(info.defaultNormalizedValue * steps))
                                               : static_cast<float>(info.defaultNormalizedValue));
    if (auto* display = dynamic_cast<CParamDisplay*>(view); display != nullptr && menu == nullptr) {
        const std::string units = narrow(info.units);
        EditController* c = controller;
        display->setValueToStringFunction([c, id, units](float value, std::string& out) {
            String128 text{};
            if (c->getParamStringByValue(id, value, text) != kResultOk) return false;
            out = narrow(text);
            if (!units.empty()) out += (units[0] == ':' ? "" : " ") + units;  // "3.0:1", "12.0 dB"
            return true;
        });
    }
    if ((info.flags & ParameterInfo::kIsReadOnly) != 0) control->setMouseEnabled(false);
    control->setListener(this);
    bindings.push_back(binding);
}

void AspectRatioVST3Editor::setMinZoomFactor(double zoom) {
    if (zoom > 0) minZoom = zoom;
}

// The zoom at which the whole template fits `r` (to within the half pixel
// that rounding a size leaves), never below the minimum zoom nor above what
// the largest window holds.
double AspectRatioVST3Editor::fittingScale(const ViewRect& r) const {
    const CPoint size = getTemplateSize();
    const EditorPixels room = limitedSize(r);
    const double byWidth = (room.width + 0.5) / size.x, byHeight = (room.height + 0.5) / size.y;
    double fit = std::min(byWidth, byHeight);
    // The limiting side's size comes from a range of scales, whatever room
    // the other side has; a whole percent among them (the zooms editors open
    // at) keeps the picture exactly as it was at that zoom.
    const double exactFrom = byWidth <= byHeight ? (room.width - 0.5) / size.x : (room.height - 0.5) / size.y;
    const double percent = std::round((exactFrom + fit) * 50) / 100;
    if (percent >= exactFrom && percent <= fit) fit = percent;
    const double scale = std::max(fit, minZoom * contentScale);
    const double largest = std::min(kMaxEditorSide / std::max(size.x, size.y),
                                    std::sqrt(kMaxEditorArea / (size.x * size.y)));
    return std::min(scale, largest);
}

tresult AspectRatioVST3Editor::checkSizeConstraint(ViewRect* r) {
    if (r == nullptr) return kInvalidArgument;
    const CPoint size = getTemplateSize();
    if (!(size.x > 0) || !(size.y > 0)) return VST3Editor::checkSizeConstraint(r);
    const double scale = fittingScale(*r);
    const EditorPixels room = limitedSize(*r);
    const auto side = [](double pixels) { return std::clamp<int64_t>(std::lround(pixels), 1, kMaxEditorSide); };
    int64_t width = side(size.x * scale);
    int64_t height = side(size.y * scale);
    // A proposal that holds more than the minimum is never answered larger:
    // when the half pixel the fit allows rounds a side past it, the exact fit.
    const double minimum = minZoom * contentScale;
    if (scale > minimum && (width > room.width || height > room.height)) {
        const double exact = std::max(minimum, std::min(room.width / size.x, room.height / size.y));
        width = side(size.x * exact);
        height = side(size.y * exact);
    }
    // At the largest scale, sides rounded up may pass the area limit by a row.
    if (width * height > kMaxEditorArea) {
        width = std::max<int64_t>(1, static_cast<int64_t>(size.x * scale));
        height = std::max<int64_t>(1, static_cast<int64_t>(size.y * scale));
    }
    // The origin stays unless the size would run past the end of the int32 range.
    const int64_t left = std::min<int64_t>(r->left, INT32_MAX - width);
    const int64_t top = std::min<int64_t>(r->top, INT32_MAX - height);
    *r = {static_cast<int32>(left), static_cast<int32>(top), static_cast<int32>(left + width),
          static_cast<int32>(top + height)};
    return kResultOk;
}

tresult AspectRatioVST3Editor::onSize(ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    const CPoint size = getTemplateSize();
    double zoom = getZoomFactor();
    // The size this zoom asked for keeps it exactly; any other takes the zoom that fits.
    const ViewRect own = rectForZoom(zoom);
    const EditorPixels room = limitedSize(*newSize);
    const bool isOwn = room.width == own.getWidth() && room.height == own.getHeight();
    if (size.x > 0 && size.y > 0 && !isOwn) zoom = fittingScale(*newSize) / contentScale;
    applySize(*newSize, zoom);
    return kResultOk;
}

}  // namespace VSTGUI
