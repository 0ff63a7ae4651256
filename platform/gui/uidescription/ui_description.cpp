/*
 * Reads a UI description into tables of colours, fonts and control tags and a tree of template
 * nodes, and builds view trees from those templates on request. parse resets the object and feeds
 * the whole text to Expat, whose start and end callbacks on UIDescriptionParser fill the tables
 * and nest view nodes under the open template. Any failure leaves an empty description holding
 * only the error message. createView walks one template's nodes recursively, making each view
 * through the hook or by class name, applying its attributes and adding its children. It records
 * skipped elements in a warning list that each call clears, and name lookups check the
 * description's own entries before built-in names and literal forms.
 */
#include "platform/gui/uidescription/ui_description.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include "platform/gui/controls/knob.h"
#include "platform/gui/controls/param_display.h"

namespace VSTGUI {

namespace {

constexpr size_t kMaxDepth = 32;  // deeper nesting is refused rather than recursed into
constexpr size_t kMaxTemplates = 64;

// A description is a regular file of a sane size; anything else a bundle may
// hold under its name (a FIFO, a link to a device, a folder) is no description.
constexpr size_t kMaxFileBytes = 4 << 20;

// The whole file at `path`, or an error message. The type is checked on the
// open descriptor, so what is read is what was checked; O_NONBLOCK keeps the
// open of a FIFO from waiting for a writer. The size limit holds while
// reading too, against a file that grows meanwhile.
std::string readDescriptionFile(const std::string& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return "cannot open " + path;
    std::string failure;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        failure = path + " is not a regular file";
    } else if (static_cast<uint64_t>(info.st_size) > kMaxFileBytes) {
        failure = path + " is larger than 4 MB";
    } else {
        // The buffer starts one byte past the reported size, so reading until read returns zero
        // also notices a file that grew after fstat. A 100-byte file fills 100 of 101 bytes, the
        // next read returns 0, and the content is cut to 100.
        content.resize(static_cast<size_t>(info.st_size) + 1);
        size_t got = 0;
        while (got < content.size()) {
            const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
            // A read interrupted by a signal is retried rather than treated as a failure.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // Zero means end of file and ends the loop normally; only a negative result is an
                // error.
                if (n < 0) failure = "cannot read " + path;
                break;
            }
            got += static_cast<size_t>(n);
            if (got > kMaxFileBytes) {
                failure = path + " is larger than 4 MB";
                break;
            }
            // A full buffer doubles but never past kMaxFileBytes + 1, so reading one byte over the
            // limit is enough to trip the check above.
            if (got == content.size()) content.resize(std::min(content.size() * 2, kMaxFileBytes + 1));
        }
        content.resize(got);
    }
    ::close(fd);
    // On failure the caller gets no partial content, only the message.
    if (!failure.empty()) content.clear();
    return failure;
}

const std::map<std::string, CColor>& builtInColors() {
    static const std::map<std::string, CColor> colors = {
        {"~ BlackCColor", kBlackCColor},   {"~ WhiteCColor", kWhiteCColor}, {"~ GreyCColor", kGreyCColor},
        {"~ RedCColor", kRedCColor},       {"~ GreenCColor", kGreenCColor}, {"~ BlueCColor", kBlueCColor},
        {"~ YellowCColor", kYellowCColor}, {"~ TransparentCColor", kTransparentCColor},
    };
    return colors;
}

const CFontDesc* builtInFont(const std::string& name) {
    // Only these exact names match; anything else gives null.
    if (name == "~ SystemFont") return kSystemFont;
    if (name == "~ NormalFontVeryBig") return kNormalFontVeryBig;
    if (name == "~ NormalFontBig") return kNormalFontBig;
    if (name == "~ NormalFont") return kNormalFont;
    if (name == "~ NormalFontSmall") return kNormalFontSmall;
    if (name == "~ NormalFontSmaller") return kNormalFontSmaller;
    if (name == "~ NormalFontVerySmall") return kNormalFontVerySmall;
    return nullptr;
}

}  // namespace

// Expat's callbacks build the tables and the template nodes.
struct UIDescriptionParser {
    UIDescription& out;
    std::vector<UINode*> open;  // the template element and its open views
    // The names of all currently open elements of any kind, used to find each element's parent.
    std::vector<std::string> elements;
    // A structural problem found during parsing; Expat keeps going, and parse reports it only when
    // the XML itself is well formed.
    std::string failure;

    static void onStart(void* data, const XML_Char* name, const XML_Char** attrs) {
        auto* self = static_cast<UIDescriptionParser*>(data);
        UIAttributes attributes;
        // Expat passes attributes as a null-terminated array of alternating names and values.
        for (int i = 0; attrs[i] != nullptr && attrs[i + 1] != nullptr; i += 2) attributes.setAttribute(attrs[i], attrs[i + 1]);
        // start runs before the name is pushed, so inside it elements.back() is the parent
        // element.
        self->start(name, attributes);
        self->elements.emplace_back(name);
    }
    static void onEnd(void* data, const XML_Char* name) {
        auto* self = static_cast<UIDescriptionParser*>(data);
        self->elements.pop_back();
        // View and template elements are the ones that push onto open.
        if ((std::string(name) == "view" || std::string(name) == "template") && !self->open.empty()) self->open.pop_back();
    }

    void start(const std::string& name, const UIAttributes& attributes) {
        const std::string parent = elements.empty() ? "" : elements.back();
        // With no element open this is the root, which is only checked.
        if (elements.empty()) {
            if (name != "vstgui-ui-description") failure = "the root element is not vstgui-ui-description";
            return;
        }
        const std::string* entryName = attributes.getAttributeValue("name");
        // Templates count only as direct children of the root, and a view outside any open
        // template is ignored.
        if (name == "template" && parent == "vstgui-ui-description") {
            if (out.templates.size() == kMaxTemplates) {
                failure = "more than 64 templates";
                return;
            }
            out.templates.push_back({name, attributes, {}});
            // Only the innermost open node's children grow while it is open, and templates is
            // reserved, so the pointers held in open keep pointing at live nodes.
            open.push_back(&out.templates.back());
        } else if (name == "view" && !open.empty()) {
            // The template sits at the bottom of open, so this allows up to 31 levels of nested
            // views beneath it.
            if (open.size() >= kMaxDepth) {
                failure = "views nested too deeply";
                return;
            }
            open.back()->children.push_back({name, attributes, {}});
            open.push_back(&open.back()->children.back());
        } else if (name == "color" && parent == "colors" && entryName != nullptr) {
            addColor(*entryName, attributes);
        } else if (name == "font" && parent == "fonts" && entryName != nullptr) {
            addFont(*entryName, attributes);
        } else if (name == "control-tag" && parent == "control-tags" && entryName != nullptr) {
            const auto tag = attributes.getIntegerAttribute("tag");
            // A later tag with the same name replaces an earlier one, and a non-integer tag drops
            // the entry.
            if (tag) out.tags[*entryName] = *tag;
        }
    }

    void addColor(const std::string& name, const UIAttributes& a) {
        std::optional<CColor> color;
        // An rgb value of exactly seven characters overrides rgba; the red, green and blue form is
        // used only when neither gives a colour.
        if (const std::string* rgba = a.getAttributeValue("rgba")) color = parseHexColor(*rgba);
        if (const std::string* rgb = a.getAttributeValue("rgb"); rgb != nullptr && rgb->size() == 7) {
            color = parseHexColor(*rgb);
        }
        if (!color && a.hasAttribute("red")) {
            auto channel = [&](const char* key, int fallback) {
                const auto v = a.getIntegerAttribute(key);
                // A missing or out-of-range channel falls back to 0, and alpha to 255, so
                // red="300" gives a red channel of 0.
                return static_cast<uint8_t>(v && *v >= 0 && *v <= 255 ? *v : fallback);
            };
            color = CColor{channel("red", 0), channel("green", 0), channel("blue", 0), channel("alpha", 255)};
        }
        if (color) out.colors[name] = *color;
    }

    void addFont(const std::string& name, const UIAttributes& a) {
        const std::string* face = a.getAttributeValue("font-name");
        int32_t style = kNormalFace;
        if (a.getBooleanAttribute("bold").value_or(false)) style |= kBoldFace;
        if (a.getBooleanAttribute("italic").value_or(false)) style |= kItalicFace;
        // A missing, unparseable, zero or negative size becomes 12.
        const double size = a.getDoubleAttribute("size").value_or(12.0);
        out.fonts[name] = std::make_unique<CFontDesc>(face != nullptr ? *face : "DejaVu Sans", size > 0 ? size : 12.0, style);
    }
};

bool UIDescription::parse(std::string_view xml) {
    *this = UIDescription();
    // Template nodes are referenced while they fill, so their list must not move.
    templates.reserve(kMaxTemplates);
    // The parser refers to this object, so the tables fill in place.
    UIDescriptionParser parser{*this, {}, {}, {}};
    XML_Parser expat = XML_ParserCreate("UTF-8");
    XML_SetUserData(expat, &parser);
    XML_SetElementHandler(expat, &UIDescriptionParser::onStart, &UIDescriptionParser::onEnd);
    // The whole text goes in one call marked final, so every callback has run when it returns.
    const bool ok = XML_Parse(expat, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
    if (!ok) {
        std::ostringstream message;
        message << "XML error at line " << XML_GetCurrentLineNumber(expat) << ": "
                << XML_ErrorString(XML_GetErrorCode(expat));
        error = message.str();
    }
    XML_ParserFree(expat);
    // An Expat error is already in error and takes precedence over a structural failure.
    if (ok && !parser.failure.empty()) error = parser.failure;
    if (!error.empty()) {
        // The reason is copied because the reset below clears error along with everything else.
        const std::string reason = error;
        *this = UIDescription();
        error = reason;
        return false;
    }
    return true;
}

bool UIDescription::parseFile(const std::string& path) {
    std::string content;
    const std::string failure = readDescriptionFile(path, content);
    if (!failure.empty()) {
        *this = UIDescription();
        // The reset also discards any earlier description, as a failed parse does.
        error = failure;
        return false;
    }
    return parse(content);
}

bool UIDescription::getColor(const std::string& name, CColor& color) const {
    // Description entries shadow built-in names, and a literal hex colour is tried last.
    if (const auto it = colors.find(name); it != colors.end()) {
        color = it->second;
        return true;
    }
    if (const auto it = builtInColors().find(name); it != builtInColors().end()) {
        color = it->second;
        return true;
    }
    if (const auto hex = parseHexColor(name)) {
        color = *hex;
        return true;
    }
    return false;
}

const CFontDesc* UIDescription::getFont(const std::string& name) const {
    if (const auto it = fonts.find(name); it != fonts.end()) return it->second.get();
    return builtInFont(name);
}

int32_t UIDescription::getTagForName(const std::string& name) const {
    if (const auto it = tags.find(name); it != tags.end()) return it->second;
    const auto number = parseNumber(name);
    // A name with no tag entry may be a whole number from 0 to 2147483647; "7" gives 7, while
    // "7.5", "-1" or an unknown name give -1.
    if (number && *number >= 0 && *number <= 2147483647.0 && *number == static_cast<int32_t>(*number)) {
        return static_cast<int32_t>(*number);
    }
    return -1;
}

const UINode* UIDescription::getTemplate(const std::string& name) const {
    // The search is linear, so among templates with the same name the first one wins.
    for (const UINode& t : templates) {
        const std::string* n = t.attributes.getAttributeValue("name");
        if (n != nullptr && *n == name) return &t;
    }
    return nullptr;
}

std::vector<std::string> UIDescription::getTemplateNames() const {
    std::vector<std::string> names;
    for (const UINode& t : templates) {
        if (const std::string* n = t.attributes.getAttributeValue("name")) names.push_back(*n);
    }
    return names;
}

bool UIDescription::getTemplateSize(const std::string& name, CPoint& size) const {
    const UINode* node = getTemplate(name);
    if (node == nullptr) return false;
    const auto value = node->attributes.getPointAttribute("size");
    // A negative size counts as missing.
    if (!value || value->x < 0 || value->y < 0) return false;
    size = *value;
    return true;
}

CViewContainer* UIDescription::createView(const std::string& templateName, IViewCreatorHook* hook) const {
    // The warnings describe only the latest createView call.
    warningList.clear();
    const UINode* node = getTemplate(templateName);
    if (node == nullptr) return nullptr;
    CView* view = createViewFromNode(*node, hook, 0);
    auto* container = dynamic_cast<CViewContainer*>(view);
    // A template whose class is not a container is built and then discarded.
    if (container == nullptr) delete view;
    return container;
}

CView* UIDescription::createViewFromNode(const UINode& node, IViewCreatorHook* hook, size_t depth) const {
    const UIAttributes& a = node.attributes;
    const std::string* className = a.getAttributeValue("class");
    // Without a class, a template becomes a CViewContainer and a view becomes a plain CView.
    const std::string kind = className != nullptr ? *className : node.element == "template" ? "CViewContainer" : "CView";
    const CRect zero;

    CView* view = nullptr;
    if (const std::string* custom = a.getAttributeValue("custom-view-name")) {
        if (hook != nullptr) view = hook->createCustomView(*custom, a, this);
        // The warning is recorded and the element falls back to its class.
        if (view == nullptr) warningList.push_back("no view made for custom-view-name " + *custom);
    }
    if (view == nullptr) {
        // Views start with an empty rect, and applyAttributes sets their real size.
        if (kind == "CViewContainer") view = new CViewContainer(zero);
        else if (kind == "CView") view = new CView(zero);
        else if (kind == "CKnob") view = new CKnob(zero);
        else if (kind == "CSlider") view = new CSlider(zero);
        else if (kind == "COnOffButton") view = new COnOffButton(zero);
        else if (kind == "COptionMenu") view = new COptionMenu(zero);
        else if (kind == "CTextLabel") view = new CTextLabel(zero);
        else if (kind == "CParamDisplay") view = new CParamDisplay(zero);
    }
    if (view == nullptr) {
        warningList.push_back("unknown view class " + kind);
        // Returning null drops this element and its children, since addView ignores null.
        return nullptr;
    }
    applyAttributes(view, a);
    // Children below kMaxDepth levels are left out without a warning, and only containers get
    // children.
    if (auto* container = dynamic_cast<CViewContainer*>(view); container != nullptr && depth < kMaxDepth) {
        for (const UINode& child : node.children) container->addView(createViewFromNode(child, hook, depth + 1));
    }
    // This runs after the view's children are added but before the view itself joins its parent.
    if (hook != nullptr) hook->viewCreated(view, a);
    return view;
}

void UIDescription::applyAttributes(CView* view, const UIAttributes& a) const {
    const CPoint origin = a.getPointAttribute("origin").value_or(CPoint());
    const CPoint size = a.getPointAttribute("size").value_or(CPoint());
    // A missing origin or size defaults to zero, and a negative extent is clamped to zero.
    view->setViewSize(CRect(origin, CPoint(std::max(0.0, size.x), std::max(0.0, size.y))), false);
    if (const auto enabled = a.getBooleanAttribute("mouse-enabled")) view->setMouseEnabled(*enabled);
    if (const auto visible = a.getBooleanAttribute("visible")) view->setVisible(*visible);

    // A colour is applied only when its name resolves through getColor, so an unknown name leaves
    // the view's colour as it was.
    auto color = [&](const char* key, auto&& apply) {
        CColor c;
        if (const std::string* name = a.getAttributeValue(key); name != nullptr && getColor(*name, c)) apply(c);
    };
    if (auto* container = dynamic_cast<CViewContainer*>(view)) {
        color("background-color", [&](const CColor& c) { container->setBackgroundColor(c); });
    }
    auto* control = dynamic_cast<CControl*>(view);
    // A view that is not a control stops here; each later group needs a more specific class.
    if (control == nullptr) return;
    // An unknown tag name sets -1.
    if (const std::string* tag = a.getAttributeValue("control-tag")) control->setTag(getTagForName(*tag));
    if (const auto v = a.getDoubleAttribute("min-value")) control->setMin(static_cast<float>(*v));
    if (const auto v = a.getDoubleAttribute("max-value")) control->setMax(static_cast<float>(*v));
    if (const auto v = a.getDoubleAttribute("default-value")) control->setDefaultValue(static_cast<float>(*v));
    color("back-color", [&](const CColor& c) { control->setBackColor(c); });
    color("frame-color", [&](const CColor& c) { control->setFrameColor(c); });
    color("value-color", [&](const CColor& c) { control->setValueColor(c); });
    color("corona-color", [&](const CColor& c) { control->setValueColor(c); });

    auto* display = dynamic_cast<CParamDisplay*>(view);
    if (display == nullptr) return;
    color("font-color", [&](const CColor& c) { display->setFontColor(c); });
    if (const std::string* font = a.getAttributeValue("font")) {
        if (const CFontDesc* desc = getFont(*font)) display->setFont(*desc);
    }
    if (const std::string* align = a.getAttributeValue("text-alignment")) {
        // Any value other than left or right centres the text.
        display->setHoriAlign(*align == "left" ? kLeftText : *align == "right" ? kRightText : kCenterText);
    }
    // These two flags only turn drawing off; false or absent leaves it as it is.
    if (a.getBooleanAttribute("style-no-frame").value_or(false)) display->setDrawFrame(false);
    if (a.getBooleanAttribute("transparent").value_or(false)) display->setDrawBack(false);
    if (auto* label = dynamic_cast<CTextLabel*>(view)) {
        if (const std::string* title = a.getAttributeValue("title")) label->setText(*title);
    }
}

}  // namespace VSTGUI
