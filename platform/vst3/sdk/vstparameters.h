#pragma once
// Parameters a controller publishes: the host-facing description and the
// current normalised value, kept in registration order.

#include <map>
#include <memory>
#include <vector>

#include "platform/vst3/abi/controller.h"

namespace Steinberg::Vst {

class Parameter {
public:
    explicit Parameter(const ParameterInfo& info);
    virtual ~Parameter() = default;

    const ParameterInfo& getInfo() const { return info; }
    ParameterInfo& getInfo() { return info; }

    // Clamps to 0..1; a non-finite value is ignored. True when the value changed.
    virtual bool setNormalized(ParamValue value);
    virtual ParamValue getNormalized() const { return valueNormalized; }

    // Number text with `precision` decimals of the plain value.
    virtual void toString(ParamValue normalized, String128 string) const;
    // Accepts a whole-text ASCII number (plain), gives its clamped normalised value.
    virtual bool fromString(const TChar* string, ParamValue& normalized) const;
    virtual ParamValue toPlain(ParamValue normalized) const { return normalized; }
    virtual ParamValue toNormalized(ParamValue plain) const { return plain; }

    int32 getPrecision() const { return precision; }
    void setPrecision(int32 digits) { precision = digits; }

protected:
    ParameterInfo info;
    ParamValue valueNormalized = 0.0;
    int32 precision = 4;
};

class ParameterContainer {
public:
    // Registers a plain Parameter; null (nothing added) when the ID is taken.
    Parameter* addParameter(const TChar* title, const TChar* units = nullptr, int32 stepCount = 0,
                            ParamValue defaultValueNormalized = 0.0, int32 flags = ParameterInfo::kCanAutomate,
                            ParamID id = kNoParamId, UnitID unitId = kRootUnitId, const TChar* shortTitle = nullptr);
    Parameter* addParameter(const ParameterInfo& info);
    Parameter* addParameter(std::unique_ptr<Parameter> parameter);

    Parameter* getParameter(ParamID id) const;
    Parameter* getParameterByIndex(int32 index) const;
    int32 getParameterCount() const { return static_cast<int32>(ordered.size()); }
    void removeAll();

private:
    std::vector<std::unique_ptr<Parameter>> ordered;
    std::map<ParamID, Parameter*> byId;
};

}  // namespace Steinberg::Vst
