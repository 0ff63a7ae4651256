#pragma once
// An audio thread for the tests that store and save state on the main
// thread while processing runs: blocks of stereo noise through a started
// plug-in, each block with the automation the test gives it, until stopped.

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "host/plugin_instance.h"

namespace zantrel::test {

class AudioThread {
public:
    // Fills `changes` (cleared before) for block number `block`.
    using Automation = std::function<void(int block, std::vector<host::ParamPoint>& changes)>;

    AudioThread(host::PluginInstance& plugin, int32_t blockSize, Automation automation);
    ~AudioThread() { stop(); }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void waitForBlocks(int count) const;
    void stop();
    int blocks() const { return blocks_.load(); }
    int refusedBlocks() const { return refused_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> blocks_{0};
    std::atomic<int> refused_{0};
    std::thread thread_;
};

}  // namespace zantrel::test
