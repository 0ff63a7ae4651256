#pragma once
// Parameter change queues as the host hands them to process(): one list of
// queues per block, one queue per parameter, points ordered by offset.

#include <vector>

#include "host/ref.h"
#include "platform/vst3/abi/processor.h"

namespace zantrel::host {

using Vst::ParamID;
using Vst::ParamValue;

struct ParamPoint {
    ParamID id;
    int32 offset;
    ParamValue value;
};

class ParamValueQueue : public RefCounted<Vst::IParamValueQueue> {
public:
    explicit ParamValueQueue(ParamID id) : id_(id) {}
    // Empties the queue for another parameter, keeping its storage.
    void reset(ParamID id) {
        id_ = id;
        points_.clear();
    }

    ParamID getParameterId() override { return id_; }
    int32 getPointCount() override { return static_cast<int32>(points_.size()); }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    // A point at an offset already present replaces it; otherwise points
    // stay sorted by offset.
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

private:
    struct Point {
        int32 offset;
        ParamValue value;
    };
    ParamID id_;
    std::vector<Point> points_;
};

class ParameterChanges : public RefCounted<Vst::IParameterChanges> {
public:
    ParameterChanges() = default;
    ~ParameterChanges() override;

    int32 getParameterCount() override { return used_; }
    Vst::IParamValueQueue* getParameterData(int32 index) override;
    // Returns the queue of that ID, creating it when new; null while
    // refuseNewQueues is set, as a host that is out of room would.
    Vst::IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;

    // Empties the list; queues are kept for reuse, so a host that clears and
    // refills the list every block does not allocate once warmed up.
    void clear() { used_ = 0; }
    void setRefuseNewQueues(bool refuse) { refuseNewQueues_ = refuse; }
    // Every point of every queue, queue by queue.
    std::vector<ParamPoint> points();
    void appendPoints(std::vector<ParamPoint>& out);
    // Queues one point for each change.
    void add(const std::vector<ParamPoint>& changes);

private:
    std::vector<ParamValueQueue*> queues_;
    int32 used_ = 0;
    bool refuseNewQueues_ = false;
};

}  // namespace zantrel::host
