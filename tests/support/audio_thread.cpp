/*
 * Runs a background thread that pushes the same two seeded noise blocks through the plug-in again
 * and again, asking the automation callback for each block's parameter changes, until stop() sets
 * the flag and joins. The main thread reads blocks_ and refused_, which are atomic, while the
 * thread runs.
 */
#include "tests/support/audio_thread.h"

#include "tests/support/signals.h"

namespace zantrel::test {

AudioThread::AudioThread(host::PluginInstance& plugin, int32_t blockSize, Automation automation) {
    // The automation is moved into the lambda, but plugin is held by reference and must outlive
    // the thread.
    thread_ = std::thread([this, &plugin, blockSize, automation = std::move(automation)] {
        const std::vector<float> left = noise(blockSize, 7, 0.25);
        const std::vector<float> right = noise(blockSize, 8, 0.25);
        std::vector<float> outLeft(static_cast<size_t>(blockSize)), outRight(static_cast<size_t>(blockSize));
        const float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        std::vector<host::ParamPoint> changes;
        for (int block = 0; !stop_.load(std::memory_order_relaxed); ++block) {
            changes.clear();
            automation(block, changes);
            if (plugin.processBlock(inputs, outputs, blockSize, changes) != Steinberg::kResultOk) refused_.fetch_add(1);
            blocks_.fetch_add(1, std::memory_order_relaxed);
        }
    });
}

void AudioThread::waitForBlocks(int count) const {
    while (blocks_.load() < count) std::this_thread::yield();
}

void AudioThread::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

}  // namespace zantrel::test
