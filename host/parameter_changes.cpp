/*
 * Keeps the host's list of parameter changes for one block. ParameterChanges holds one
 * ParamValueQueue per parameter ID, and each queue keeps its points sorted by offset. Queue
 * objects past used_ stay allocated, and addParameterData hands them out again after clear. points
 * and appendPoints read every point back, and add fills the list from ParamPoint values.
 */
#include "host/parameter_changes.h"

#include <algorithm>

namespace zantrel::host {

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    if (index < 0 || index >= getPointCount()) return kInvalidArgument;
    sampleOffset = points_[static_cast<size_t>(index)].offset;
    value = points_[static_cast<size_t>(index)].value;
    return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
    // lower_bound finds the first point at or after the offset. With points at 0 and 64, offset 32
    // is inserted at index 1, while offset 64 overwrites the value at index 1.
    auto at = std::lower_bound(points_.begin(), points_.end(), sampleOffset,
                               [](const Point& p, int32 offset) { return p.offset < offset; });
    if (at != points_.end() && at->offset == sampleOffset) {
        at->value = value;
    } else {
        at = points_.insert(at, Point{sampleOffset, value});
    }
    index = static_cast<int32>(at - points_.begin());
    return kResultOk;
}

ParameterChanges::~ParameterChanges() {
    // Each queue came from new holding one reference, including those beyond used_, so all of them
    // are released here.
    for (ParamValueQueue* q : queues_) q->release();
}

Vst::IParamValueQueue* ParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= getParameterCount()) return nullptr;
    return queues_[static_cast<size_t>(index)];
}

Vst::IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index) {
    // Only queues in use are searched, so a second change for the same ID joins the existing
    // queue.
    for (int32 i = 0; i < used_; ++i) {
        if (queues_[static_cast<size_t>(i)]->getParameterId() == id) {
            index = i;
            return queues_[static_cast<size_t>(i)];
        }
    }
    if (refuseNewQueues_) {
        index = -1;
        return nullptr;
    }
    if (static_cast<size_t>(used_) < queues_.size()) {
        // A slot left behind by clear is emptied and given the new ID instead of allocating.
        queues_[static_cast<size_t>(used_)]->reset(id);
    } else {
        queues_.push_back(new ParamValueQueue(id));
    }
    index = used_++;
    return queues_[static_cast<size_t>(index)];
}

std::vector<ParamPoint> ParameterChanges::points() {
    std::vector<ParamPoint> out;
    appendPoints(out);
    return out;
}

void ParameterChanges::appendPoints(std::vector<ParamPoint>& out) {
    for (int32 q = 0; q < used_; ++q) {
        ParamValueQueue* queue = queues_[static_cast<size_t>(q)];
        for (int32 i = 0; i < queue->getPointCount(); ++i) {
            ParamPoint p{queue->getParameterId(), 0, 0.0};
            queue->getPoint(i, p.offset, p.value);
            out.push_back(p);
        }
    }
}

void ParameterChanges::add(const std::vector<ParamPoint>& changes) {
    for (const ParamPoint& c : changes) {
        int32 index = 0;
        // A change that gets no queue is dropped; index is only a required out-parameter here.
        if (Vst::IParamValueQueue* q = addParameterData(c.id, index)) q->addPoint(c.offset, c.value, index);
    }
}

}  // namespace zantrel::host
