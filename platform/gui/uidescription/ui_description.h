#pragma once
// A UI description (the XML ".uidesc" form) read with Expat: colours, fonts,
// control tags and templates of nested views. createView builds a template's
// view tree; views with a "custom-view-name" are asked of the hook (the
// editor, which asks its delegate), the standard classes are built here:
// CViewContainer, CView, CKnob, CSlider, COnOffButton, COptionMenu,
// CTextLabel and CParamDisplay.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/lib/color.h"
#include "platform/gui/lib/font.h"
#include "platform/gui/lib/view_container.h"
#include "platform/gui/uidescription/ui_attributes.h"

namespace VSTGUI {

class IUIDescription {
public:
    virtual ~IUIDescription() = default;
    // A colour by its name in the description, a built-in name ("~ BlackCColor")
    // or "#rrggbb[aa]"; false when none matches.
    virtual bool getColor(const std::string& name, CColor& color) const = 0;
    // A font by its name in the description or a built-in name ("~ NormalFont");
    // null when none matches.
    virtual const CFontDesc* getFont(const std::string& name) const = 0;
    // The tag of a control-tag name, or of a plain decimal number; -1 when none.
    virtual int32_t getTagForName(const std::string& name) const = 0;
};

// One element of a template: its element name ("template" or "view"), its
// attributes and its children.
struct UINode {
    std::string element;
    UIAttributes attributes;
    std::vector<UINode> children;
};

// What createView asks of its caller.
class IViewCreatorHook {
public:
    virtual ~IViewCreatorHook() = default;
    // A view for a "custom-view-name"; null falls back to the element's class.
    virtual CView* createCustomView(const std::string& name, const UIAttributes& attributes,
                                    const IUIDescription* description) = 0;
    // Every view made, before it joins its parent (controls get bound here).
    virtual void viewCreated(CView*, const UIAttributes&) {}
};

class UIDescription : public IUIDescription {
public:
    // False with a message in getError() for unreadable XML or a wrong root.
    bool parse(std::string_view xml);
    bool parseFile(const std::string& path);
    const std::string& getError() const { return error; }

    bool getColor(const std::string& name, CColor& color) const override;
    const CFontDesc* getFont(const std::string& name) const override;
    int32_t getTagForName(const std::string& name) const override;

    const UINode* getTemplate(const std::string& name) const;
    std::vector<std::string> getTemplateNames() const;
    // The template's "size"; false for an unknown template or a missing size.
    bool getTemplateSize(const std::string& name, CPoint& size) const;

    // The template's view tree at origin 0, 0, owned by the caller; null for an
    // unknown template. Elements that name no class this library knows, and
    // custom views nobody made, are left out and listed in warnings().
    CViewContainer* createView(const std::string& templateName, IViewCreatorHook* hook) const;
    const std::vector<std::string>& warnings() const { return warningList; }

private:
    friend struct UIDescriptionParser;
    CView* createViewFromNode(const UINode& node, IViewCreatorHook* hook, size_t depth) const;
    void applyAttributes(CView* view, const UIAttributes& attributes) const;

    std::map<std::string, CColor> colors;
    std::map<std::string, std::unique_ptr<CFontDesc>> fonts;
    std::map<std::string, int32_t> tags;
    std::vector<UINode> templates;
    std::string error;
    mutable std::vector<std::string> warningList;
};

}  // namespace VSTGUI
