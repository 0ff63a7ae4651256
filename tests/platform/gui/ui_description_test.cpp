// UI descriptions read with Expat: the tables, the templates and the views
// they make; broken files are refused with a reason.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/gui/controls/knob.h"
#include "platform/gui/controls/param_display.h"
#include "platform/gui/uidescription/ui_description.h"
#include "tests/support/child_within.h"

namespace VSTGUI {
namespace {

constexpr const char* kDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
  <bitmaps/>
  <colors>
    <color name="panel" rgba="#10203040"/>
    <color name="accent" rgb="#F8651D"/>
    <color name="parts" red="1" green="2" blue="3" alpha="4"/>
  </colors>
  <fonts>
    <font name="title" font-name="DejaVu Sans" size="19" bold="true"/>
  </fonts>
  <control-tags>
    <control-tag name="Decay" tag="2"/>
  </control-tags>
  <template name="view" size="300, 200" background-color="panel">
    <view class="CKnob" origin="10, 20" size="50, 50" control-tag="Decay" value-color="accent"/>
    <view class="CKnob" origin="70, 20" size="50, 50" control-tag="7"/>
    <view class="CTextLabel" origin="10, 80" size="100, 20" title="DECAY" font="title" text-alignment="left"/>
    <view class="CView" custom-view-name="Graph" origin="120, 10" size="170, 100"/>
    <view class="CViewContainer" origin="0, 120" size="300, 80">
      <view class="COnOffButton" origin="5, 5" size="40, 20"/>
      <view class="CFancyWidget" origin="50, 5" size="40, 20"/>
    </view>
  </template>
  <template name="other" size="10, 10"/>
</vstgui-ui-description>)";

class Hook : public IViewCreatorHook {
public:
    // Records each request as its name followed by its origin attribute and builds a view only for
    // "Graph". Any other name gets nullptr.
    CView* createCustomView(const std::string& name, const UIAttributes& attributes, const IUIDescription*) override {
        asked.push_back(name + " " + *attributes.getAttributeValue("origin"));
        return name == "Graph" ? new CView(CRect()) : nullptr;
    }
    // Counts every view the description reports as created.
    void viewCreated(CView*, const UIAttributes&) override { ++created; }
    std::vector<std::string> asked;
    int created = 0;
};

TEST(UIDescription, ReadsColoursFontsTagsAndTemplates) {
    UIDescription d;
    ASSERT_TRUE(d.parse(kDescription)) << d.getError();
    CColor c;
    ASSERT_TRUE(d.getColor("panel", c));
    EXPECT_EQ(c, CColor(0x10, 0x20, 0x30, 0x40));
    ASSERT_TRUE(d.getColor("accent", c));
    // An rgb attribute carries no alpha, so alpha is 255.
    EXPECT_EQ(c, CColor(248, 101, 29, 255));
    ASSERT_TRUE(d.getColor("parts", c));
    EXPECT_EQ(c, CColor(1, 2, 3, 4));
    // Names starting with "~ " give the built-in colours and fonts.
    ASSERT_TRUE(d.getColor("~ WhiteCColor", c));
    EXPECT_EQ(c, kWhiteCColor);
    // A hex colour text is accepted directly without a table entry.
    ASSERT_TRUE(d.getColor("#01020304", c));
    EXPECT_FALSE(d.getColor("nothing", c));
    ASSERT_NE(d.getFont("title"), nullptr);
    EXPECT_EQ(d.getFont("title")->getSize(), 19);
    EXPECT_EQ(d.getFont("title")->getStyle(), kBoldFace);
    EXPECT_EQ(d.getFont("~ NormalFont"), kNormalFont);
    EXPECT_EQ(d.getFont("nothing"), nullptr);
    EXPECT_EQ(d.getTagForName("Decay"), 2);
    // A name that is a number is used as the tag. An unknown name gives -1.
    EXPECT_EQ(d.getTagForName("12"), 12);
    EXPECT_EQ(d.getTagForName("Mix"), -1);
    // Template names are listed in file order.
    EXPECT_EQ(d.getTemplateNames(), (std::vector<std::string>{"view", "other"}));
    CPoint size;
    ASSERT_TRUE(d.getTemplateSize("view", size));
    EXPECT_EQ(size, CPoint(300, 200));
    EXPECT_FALSE(d.getTemplateSize("missing", size));
}

TEST(UIDescription, BuildsTheTemplatesViewsAndAsksForCustomViews) {
    UIDescription d;
    ASSERT_TRUE(d.parse(kDescription));
    Hook hook;
    std::unique_ptr<CViewContainer> root(d.createView("view", &hook));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getViewSize(), CRect(0, 0, 300, 200));
    EXPECT_EQ(root->getBackgroundColor(), CColor(0x10, 0x20, 0x30, 0x40));
    // The nested container counts as one of the five children.
    ASSERT_EQ(root->getNbViews(), 5);
    auto* knob = dynamic_cast<CKnob*>(root->getView(0));
    ASSERT_NE(knob, nullptr);
    // An origin of 10,20 with size 50×50 gives the rectangle 10,20,60,70.
    EXPECT_EQ(knob->getViewSize(), CRect(10, 20, 60, 70));
    EXPECT_EQ(knob->getTag(), 2);
    EXPECT_EQ(knob->getValueColor(), CColor(248, 101, 29, 255));
    EXPECT_EQ(dynamic_cast<CKnob*>(root->getView(1))->getTag(), 7);
    auto* label = dynamic_cast<CTextLabel*>(root->getView(2));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "DECAY");
    EXPECT_EQ(label->getFont().getSize(), 19);
    EXPECT_EQ(label->getHoriAlign(), kLeftText);
    // The hook built this view with an empty rectangle. The origin 120,10 and size 170×100 from
    // the description give 120,10,290,110.
    EXPECT_EQ(root->getView(3)->getViewSize(), CRect(120, 10, 290, 110)) << "the description places custom views";
    EXPECT_EQ(hook.asked, std::vector<std::string>{"Graph 120, 10"});
    auto* inner = dynamic_cast<CViewContainer*>(root->getView(4));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getNbViews(), 1) << "the unknown class is left out";
    // An unknown class is left out with a warning, not an error, so the parse still succeeds.
    EXPECT_EQ(d.warnings(), std::vector<std::string>{"unknown view class CFancyWidget"});
    EXPECT_EQ(hook.created, 7);
    EXPECT_EQ(d.createView("missing", &hook), nullptr);
}

TEST(UIDescription, RefusesBrokenFilesWithAReason) {
    struct Case {
        const char* xml;
        const char* reason;
    };
    // The cases are an unclosed template, a wrong root, an empty text, and a closing tag that
    // matches no open one.
    const Case cases[] = {
        {"<vstgui-ui-description><template name=\"v\" size=\"1, 1\">", "XML error"},
        {"<other-root/>", "the root element is not vstgui-ui-description"},
        {"", "XML error"},
        {"<vstgui-ui-description><template name=\"v\"></view></template></vstgui-ui-description>", "XML error"},
    };
    for (const Case& c : cases) {
        UIDescription d;
        EXPECT_FALSE(d.parse(c.xml));
        EXPECT_NE(d.getError().find(c.reason), std::string::npos) << d.getError();
        // A failed parse leaves no templates behind.
        EXPECT_TRUE(d.getTemplateNames().empty());
    }
    UIDescription d;
    EXPECT_FALSE(d.parseFile("/nonexistent/file.uidesc"));

    std::string deep = "<vstgui-ui-description><template name=\"v\" size=\"1, 1\">";
    // 40 nested containers must be refused with its own reason rather than built.
    for (int i = 0; i < 40; ++i) deep += "<view class=\"CViewContainer\">";
    for (int i = 0; i < 40; ++i) deep += "</view>";
    deep += "</template></vstgui-ui-description>";
    EXPECT_FALSE(d.parse(deep));
    EXPECT_EQ(d.getError(), "views nested too deeply");
}

// What a bundle may hold under a description's name instead of a file is no
// description, at once: a FIFO (whose open waits for a writer), a link to
// /dev/zero (endless), a folder, a file past 4 MB. A description of 4 MB
// exactly is still read. Each is read in a child with a time limit, so a
// reader that waits or reads on fails instead of hanging.
TEST(UIDescription, OnlyRegularFilesUpToFourMegabytesAreRead) {
    namespace fs = std::filesystem;
    // The process id keeps concurrent runs apart. The folder is cleared before use and removed at
    // the end.
    const fs::path folder = fs::temp_directory_path() / ("zantrel-description-files-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const size_t limit = 4 << 20;
    const auto writeDescription = [&](const fs::path& path, size_t bytes) {
        std::string text = std::string(kDescription) + "\n<!--";
        // Pads with dots inside an XML comment so the file is exactly the requested size. "-->\n"
        // adds the last 4 bytes, so the total is text size + dots + 4. When the padding would be
        // negative, as for bytes = 0, no dots are added.
        text += std::string(bytes > text.size() + 4 ? bytes - text.size() - 4 : 0, '.') + "-->\n";
        std::ofstream(path, std::ios::binary) << text;
    };
    writeDescription(folder / "normal.uidesc", 0);
    writeDescription(folder / "at-limit.uidesc", limit);
    writeDescription(folder / "past-limit.uidesc", limit + 1);
    ASSERT_EQ(fs::file_size(folder / "at-limit.uidesc"), limit);
    ASSERT_EQ(mkfifo((folder / "fifo.uidesc").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder / "zero.uidesc");
    fs::create_directory(folder / "folder.uidesc");

    struct DescriptionFileCase {
        const char* file;
        bool read;
    };
    const DescriptionFileCase cases[] = {{"normal.uidesc", true}, {"at-limit.uidesc", true},
                                         {"past-limit.uidesc", false}, {"fifo.uidesc", false},
                                         {"zero.uidesc", false}, {"folder.uidesc", false}};
    for (const DescriptionFileCase& c : cases) {
        const std::string path = (folder / c.file).string();
        const auto start = std::chrono::steady_clock::now();
        // The child returns 1 only when the file parsed and gave both templates. An empty result
        // means it was still reading after the time limit.
        const auto code = zantrel::test::exitCodeWithin(std::chrono::seconds(3), [&] {
            UIDescription d;
            return d.parseFile(path) && d.getTemplateNames().size() == 2 ? 1 : 0;
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!code) {
            ADD_FAILURE() << c.file << " still being read after " << seconds << " s";
            continue;
        }
        EXPECT_EQ(*code == 1, c.read) << c.file;
    }
    UIDescription d;
    // Read again in this process to check the reason given for a folder.
    EXPECT_FALSE(d.parseFile((folder / "folder.uidesc").string()));
    EXPECT_NE(d.getError().find("not a regular file"), std::string::npos) << d.getError();
    EXPECT_TRUE(d.getTemplateNames().empty());
    fs::remove_all(folder);
}

TEST(UIDescription, SizesAndNumbersAreReadStrictly) {
    UIAttributes a;
    a.setAttribute("origin", " 10 , 20.5 ");
    a.setAttribute("bad", "10; 20");
    a.setAttribute("flag", "true");
    a.setAttribute("nan", "nan");
    // Spaces around the numbers are allowed, and fractions are kept.
    EXPECT_EQ(a.getPointAttribute("origin"), CPoint(10, 20.5));
    EXPECT_FALSE(a.getPointAttribute("bad"));
    EXPECT_EQ(a.getBooleanAttribute("flag"), true);
    // "nan" is refused as a double.
    EXPECT_FALSE(a.getDoubleAttribute("nan")) << "not a number is no number";
    // "10 , 20.5" is not an integer, so the integer read fails.
    EXPECT_FALSE(a.getIntegerAttribute("origin"));
}

}  // namespace
}  // namespace VSTGUI
