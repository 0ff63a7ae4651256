// The battery's cases that need threads: hosts that scan bundles in
// parallel, and a processing thread while the main thread stores states and
// turns parameters. Also run under ThreadSanitizer (label "threads").

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/module.h"
#include "platform/vst3/abi/processor.h"
#include "tests/plugins/hostile/hostile_support.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class HostileThreads : public testing::TestWithParam<HostileRow> {};

// Every thread loads the bundle, asks its factory what it offers, creates and
// drops a processor, and unloads it again, round after round; the rounds
// start together, so first calls of GetPluginFactory meet each other and
// meet the last release of the factory by a thread that is already done.
TEST_P(HostileThreads, ParallelScansShareTheFactorySafely) {
    const HostileRow& row = GetParam();
    constexpr int kThreads = 4;
    constexpr int kRounds = 12;
    std::barrier start(kThreads);
    std::atomic<int> failures{0};
    std::vector<std::string> errors(kThreads);

    auto scan = [&](int t) {
        for (int round = 0; round < kRounds; ++round) {
            start.arrive_and_wait();
            std::string error;
            auto module = host::Module::load(builtBundlePath(row.bundle), error);
            if (!module) {
                errors[t] = error;
                failures.fetch_add(1);
                continue;
            }
            IPluginFactory* factory = module->factory();
            PFactoryInfo vendor{};
            PClassInfo processorClass{};
            PClassInfo controllerClass{};
            const bool listed = factory->getFactoryInfo(&vendor) == kResultOk && factory->countClasses() == 2 &&
                                factory->getClassInfo(0, &processorClass) == kResultOk &&
                                factory->getClassInfo(1, &controllerClass) == kResultOk &&
                                std::strcmp(vendor.vendor, "Orvelle Media") == 0;
            void* obj = nullptr;
            const bool created =
                factory->createInstance(processorClass.cid, IComponent::iid.bytes, &obj) == kResultOk && obj != nullptr;
            if (created) {
                auto* component = static_cast<IComponent*>(obj);
                component->initialize(module->hostContext());
                component->terminate();
                component->release();
            }
            if (!listed || !created) {
                errors[t] = "round " + std::to_string(round) + ": listed " + std::to_string(listed) + ", created " +
                            std::to_string(created);
                failures.fetch_add(1);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(scan, t);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    for (const std::string& e : errors) EXPECT_TRUE(e.empty()) << e;
}

// The audio thread processes voice with automation of every kind (values
// out of range and not finite among them) while the main thread stores and
// saves states, sets controller values and asks for value text: every block
// sane, every saved state whole.
TEST_P(HostileThreads, ProcessingWhileStateAndParametersChange) {
    const HostileRow& row = GetParam();
    constexpr int32 kBlock = 64;
    constexpr int kBlocks = 1500;
    BundleSession s = startBundle(row, 48000.0, 2, kBlock);
    ASSERT_TRUE(s);
    std::vector<ParamID> writable;
    for (const host::ParameterDescription& p : s->parameters()) {
        if ((p.flags & ParameterInfo::kIsReadOnly) == 0) writable.push_back(p.id);
    }
    ASSERT_FALSE(writable.empty());

    constexpr int kStores = 200;
    std::atomic<bool> done{false};
    std::atomic<int> stores{0};
    std::atomic<int> badBlocks{0};
    std::string firstBad;
    std::thread audio([&] {
        std::mt19937_64 random = caseRandom(row, "AudioThread");
        const Channels voice = hostileVoice(48000.0, kBlock, 37);
        std::vector<float> outL(kBlock);
        std::vector<float> outR(kBlock);
        const float* ins[2] = {voice[0].data(), voice[1].data()};
        float* outs[2] = {outL.data(), outR.data()};
        const double values[] = {0.0, 1.0, 0.3, 0.7, -2.0, 3.0, std::numeric_limits<double>::quiet_NaN()};
        std::vector<host::ParamPoint> changes;
        // Both sides do their share whichever is faster.
        for (int b = 0; b < kBlocks || stores.load() < kStores; ++b) {
            changes.clear();
            for (int i = 0; i < 3; ++i) {
                changes.push_back({writable[random() % writable.size()], static_cast<int32>(random() % kBlock),
                                   values[random() % std::size(values)]});
            }
            const tresult r = s->processBlock(ins, outs, kBlock, changes);
            auto sane = saneSamples(outL.data(), kBlock);
            if (sane) sane = saneSamples(outR.data(), kBlock);
            if (sane) sane = saneMeters(row, s->outputChanges());
            if (r != kResultOk || !sane) {
                if (badBlocks.fetch_add(1) == 0) firstBad = "block " + std::to_string(b) + ": " + sane.message();
            }
        }
        done = true;
    });

    std::mt19937_64 random = caseRandom(row, "MainThread");
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    while (!done.load()) {
        std::vector<double> values;
        for (size_t i = 0; i < row.stateIds.size(); ++i) values.push_back(unit(random));
        EXPECT_TRUE(s->restoreState(rowState(row, values)));
        const auto saved = s->saveState();
        EXPECT_TRUE(saved && wellFormedState(row, *saved));
        const ParamID id = writable[random() % writable.size()];
        s->controller()->setParamNormalized(id, unit(random));
        String128 text{};
        s->controller()->getParamStringByValue(id, unit(random), text);
        stores.fetch_add(1);
    }
    audio.join();
    EXPECT_EQ(badBlocks.load(), 0) << firstBad;
    EXPECT_GE(stores.load(), kStores);
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileThreads, testing::ValuesIn(kHostileRows), rowName);

}  // namespace
}  // namespace zantrel::test
