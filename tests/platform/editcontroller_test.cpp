/*
 * Tests the EditController base through a subclass that registers three parameters in initialize
 * and exposes its parameter container. RecordingHandler serves both as the host context and as the
 * component handler: it logs every edit call in order and keeps its own reference count. The
 * fixture initializes the heap-made controller in SetUp, then terminates and releases it in
 * TearDown. TearDown also checks the reference balance: the controller must reach zero references
 * and the host must be back to the one reference the test owns, so each test has to release any
 * reference it takes.
 */
#include "platform/vst3/sdk/editcontroller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Steinberg::Vst {
namespace {

// A host handler that records the edit sequence and its own reference count.
class RecordingHandler : public IComponentHandler {
public:
    tresult queryInterface(const TUID iid, void** obj) override {
        // On failure the out pointer is cleared; the controller test below relies on the same rule
        // for the controller's own queryInterface.
        if (offerInterface<IComponentHandler>(this, iid, obj) || offerInterface<FUnknown>(this, iid, obj)) {
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The counts only move and never free anything, so stack instances stay valid whatever the
    // controller does with them.
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    tresult beginEdit(ParamID id) override { return record("begin", id, 0); }
    tresult performEdit(ParamID id, ParamValue v) override { return record("perform", id, v); }
    tresult endEdit(ParamID id) override { return record("end", id, 0); }
    // The flags are stored in the id field so that restart calls fit the same Call record as
    // edits.
    tresult restartComponent(int32 flags) override { return record("restart", static_cast<ParamID>(flags), 0); }

    struct Call {
        std::string what;
        ParamID id;
        ParamValue value;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    // Starts at 1 for the test's own ownership; TearDown and the handler test expect it back at 1
    // once the controller has let go.
    uint32 refs = 1;

private:
    tresult record(const char* what, ParamID id, ParamValue v) {
        calls.push_back({what, id, v});
        return kResultOk;
    }
};

class TestController : public EditController {
public:
    tresult initialize(FUnknown* context) override {
        // When the base refuses, no parameters are added. That is why a second initialize leaves
        // the count at 3 rather than 6.
        if (EditController::initialize(context) != kResultOk) return kResultFalse;
        // IDs 3, 12 and 15 are registered in this order, and the tests expect indices 0, 1 and 2
        // to map to them in that order.
        parameters.addParameter(u"Gain", u"dB", 0, 0.5, ParameterInfo::kCanAutomate, 3);
        parameters.addParameter(u"Bypass", nullptr, 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, 12);
        parameters.addParameter(u"Meter", nullptr, 0, 0.0, ParameterInfo::kIsReadOnly, 15);
        return kResultOk;
    }
    // Exposes the protected container so tests can add parameters directly and check duplicate and
    // length rules.
    ParameterContainer& container() { return parameters; }
};

class EditControllerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(controller->initialize(&host), kResultOk); }
    void TearDown() override {
        controller->terminate();
        // Zero here means terminate and the test left no extra reference on the controller.
        EXPECT_EQ(controller->release(), 0u);
        // Terminate must have dropped the reference that initialize took on the host context.
        EXPECT_EQ(host.refs, 1u);
    }
    RecordingHandler host;  // any FUnknown will do as the host context
    // Made with one reference, which TearDown's release gives back. The controller is never
    // deleted directly.
    TestController* controller = new TestController;
};

TEST_F(EditControllerTest, ListsParametersInRegistrationOrder) {
    ASSERT_EQ(controller->getParameterCount(), 3);
    const ParamID ids[] = {3, 12, 15};
    for (int32 i = 0; i < 3; ++i) {
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, ids[i]);
        EXPECT_EQ(info.unitId, kRootUnitId);
    }
    ParameterInfo gain{};
    controller->getParameterInfo(0, gain);
    EXPECT_EQ(std::u16string(gain.title), u"Gain");
    EXPECT_EQ(std::u16string(gain.units), u"dB");
    // A parameter registered without a short title reports an empty one.
    EXPECT_EQ(std::u16string(gain.shortTitle), u"");
    EXPECT_EQ(gain.defaultNormalizedValue, 0.5);
    EXPECT_EQ(gain.flags, ParameterInfo::kCanAutomate);
    ParameterInfo outside{};
    // Index 3 is one past the last of the three parameters.
    EXPECT_EQ(controller->getParameterInfo(3, outside), kResultFalse);
    EXPECT_EQ(controller->getParameterObject(12)->getInfo().flags, 0x10001);
    // getParameterObject looks up by ID, not by index, so index-sized 4 matches nothing.
    EXPECT_EQ(controller->getParameterObject(4), nullptr);
}

TEST_F(EditControllerTest, RefusesASecondParameterWithTheSameId) {
    // A duplicate ID returns nullptr and leaves the count unchanged.
    EXPECT_EQ(controller->container().addParameter(u"Again", nullptr, 0, 0.0, 0, 3), nullptr);
    EXPECT_EQ(controller->getParameterCount(), 3);
}

TEST_F(EditControllerTest, CutsLongTitlesTo127Units) {
    const std::u16string longTitle(200, u'x');
    Parameter* p = controller->container().addParameter(longTitle.c_str(), nullptr, 0, 0.0, 0, 40);
    ASSERT_NE(p, nullptr);
    // Titles are cut to 127 units so they fit a String128 with its terminator: 200 units in, 127
    // out.
    EXPECT_EQ(std::u16string(p->getInfo().title), std::u16string(127, u'x'));
}

TEST_F(EditControllerTest, NormalizedValuesAreClampedAndMustBeFinite) {
    EXPECT_EQ(controller->getParamNormalized(3), 0.5);
    // Out-of-range values are clamped rather than refused: 1.7 becomes 1.0 and -0.2 becomes 0.0.
    EXPECT_EQ(controller->setParamNormalized(3, 1.7), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(3), 1.0);
    EXPECT_EQ(controller->setParamNormalized(3, -0.2), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(3), 0.0);
    EXPECT_EQ(controller->setParamNormalized(3, 0.25), kResultOk);
    // Non-finite values are refused and leave the stored 0.25 untouched.
    EXPECT_EQ(controller->setParamNormalized(3, std::nan("")), kResultFalse);
    EXPECT_EQ(controller->setParamNormalized(3, INFINITY), kResultFalse);
    EXPECT_EQ(controller->getParamNormalized(3), 0.25);
    EXPECT_EQ(controller->setParamNormalized(99, 0.5), kResultFalse);
    // An unknown ID refuses the set and reads back as 0.0.
    EXPECT_EQ(controller->getParamNormalized(99), 0.0);
    // With no plain range, the conversion is the identity in both directions.
    EXPECT_EQ(controller->normalizedParamToPlain(3, 0.3), 0.3);
    EXPECT_EQ(controller->plainParamToNormalized(3, 0.3), 0.3);
}

TEST_F(EditControllerTest, ValueTextIsAPlainNumber) {
    String128 text{};
    ASSERT_EQ(controller->getParamStringByValue(3, 0.25, text), kResultOk);
    // Text is the normalized value with four decimals.
    EXPECT_EQ(std::u16string(text), u"0.2500");
    EXPECT_EQ(controller->getParamStringByValue(99, 0.25, text), kResultFalse);

    struct Case {
        const char16* text;
        tresult result;
        ParamValue value;
    };
    // Parsed values clamp like setParamNormalized (2 gives 1.0, -1 gives 0.0). Trailing
    // characters, empty text, words, nan and a non-ASCII digit separator are all refused.
    const Case cases[] = {
        {u"0.75", kResultOk, 0.75}, {u"2", kResultOk, 1.0},      {u"-1", kResultOk, 0.0},
        {u"0.5x", kResultFalse, 0}, {u"", kResultFalse, 0},      {u"abc", kResultFalse, 0},
        {u"nan", kResultFalse, 0},  {u"0.\u00e95", kResultFalse, 0},
    };
    for (const Case& c : cases) {
        std::u16string input = c.text;
        // Preset to -1 so a failure message shows whether the call wrote anything.
        ParamValue value = -1;
        EXPECT_EQ(controller->getParamValueByString(3, input.data(), value), c.result) << value;
        if (c.result == kResultOk) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(EditControllerTest, ForwardsTheEditSequenceToTheHandlerItHolds) {
    // Edits without a handler are refused instead of dropped silently.
    EXPECT_EQ(controller->beginEdit(3), kResultFalse);  // no handler yet
    RecordingHandler handler;
    ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
    // Holding the handler costs it one reference.
    EXPECT_EQ(handler.refs, 2u);
    controller->beginEdit(3);
    controller->performEdit(3, 0.75);
    controller->endEdit(3);
    const std::vector<RecordingHandler::Call> expected = {{"begin", 3, 0}, {"perform", 3, 0.75}, {"end", 3, 0}};
    EXPECT_EQ(handler.calls, expected);
    ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
    // Setting the same handler again does not take a second reference.
    EXPECT_EQ(handler.refs, 2u);
    ASSERT_EQ(controller->setComponentHandler(nullptr), kResultOk);
    // Clearing the handler gives its reference back.
    EXPECT_EQ(handler.refs, 1u);
}

TEST_F(EditControllerTest, OffersBothControllerInterfacesButNoProcessor) {
    void* obj = nullptr;
    // Each successful query takes a reference, so every one is followed by a release to keep
    // TearDown's count at zero.
    ASSERT_EQ(controller->queryInterface(IEditController::iid.bytes, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<IEditController*>(controller));
    controller->release();
    ASSERT_EQ(controller->queryInterface(IEditController2::iid.bytes, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<IEditController2*>(controller));
    controller->release();
    ASSERT_EQ(controller->queryInterface(FUnknown::iid.bytes, &obj), kResultOk);
    // FUnknown resolves to the IEditController base pointer.
    EXPECT_EQ(obj, static_cast<IEditController*>(controller));
    controller->release();
    // Preset to a non-null value to prove a failed query clears it.
    obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(controller->queryInterface(IComponent::iid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

TEST_F(EditControllerTest, BaseDefaultsAndReinitialisation) {
    // Two references: the test's own and the one held from initialize.
    EXPECT_EQ(host.refs, 2u);  // the host context is held while initialised
    EXPECT_EQ(controller->setComponentState(nullptr), kNotImplemented);
    EXPECT_EQ(controller->setState(nullptr), kResultOk);
    EXPECT_EQ(controller->getState(nullptr), kResultOk);
    EXPECT_EQ(controller->createView("editor"), nullptr);
    EXPECT_EQ(controller->setKnobMode(kLinearMode), kResultOk);
    // An unknown knob mode is refused and the mode stays linear.
    EXPECT_EQ(controller->setKnobMode(7), kResultFalse);
    EXPECT_EQ(controller->getKnobMode(), kLinearMode);

    EXPECT_EQ(controller->initialize(&host), kResultFalse);
    EXPECT_EQ(controller->getParameterCount(), 3);
    EXPECT_EQ(controller->terminate(), kResultOk);
    // Terminate empties the container, so a later initialize can register the parameters afresh.
    EXPECT_EQ(controller->getParameterCount(), 0);
    EXPECT_EQ(host.refs, 1u);
    EXPECT_EQ(controller->initialize(&host), kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 3);
}

}  // namespace
}  // namespace Steinberg::Vst
