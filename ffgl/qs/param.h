// Quick-start parameters: a name, a type and the value exactly as the host sent it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ffgl/abi.h"
#include "ffgl/plugin/plugin_manager.h"

namespace ffglqs {

class Param {
public:
    static std::unique_ptr<Param> Create(std::string name, FFUInt32 type = FF_TYPE_STANDARD, float value = 0.0f);
    virtual ~Param() = default;
    Param(const Param&) = delete;
    Param& operator=(const Param&) = delete;

    const std::string& GetName() const { return name; }
    FFUInt32 GetType() const { return type; }
    // Boolean and event parameters are GLSL bools; every other kind is a float.
    bool IsBoolean() const { return type == FF_TYPE_BOOLEAN || type == FF_TYPE_EVENT; }

    virtual void SetValue(float newValue) { value = newValue; }
    // As the host sent it.
    float GetValue() const { return value; }
    // What a frame uses: the value held to the parameter's rule.
    virtual float FrameValue() const { return value; }

    // What the host is told about this parameter; its current value is the default.
    virtual ParamInfo Describe() const;

protected:
    Param(std::string name, FFUInt32 type, float value);

private:
    std::string name;
    FFUInt32 type;
    float value;
};

// A float in its own units; the range is reported to the host, the value is not normalised.
class ParamRange : public Param {
public:
    static std::unique_ptr<ParamRange> Create(std::string name, float value, RangeStruct range);
    RangeStruct GetRange() const { return range; }
    // Held to the range; NaN reads as the minimum.
    float FrameValue() const override;
    ParamInfo Describe() const override;

private:
    ParamRange(std::string name, float value, RangeStruct range);
    RangeStruct range;
};

// A list of labelled elements; the value is the index of the chosen element.
class ParamOption : public Param {
public:
    using Option = ParamElement;
    using Options = std::vector<Option>;

    // Element i gets the value i.
    static std::unique_ptr<ParamOption> Create(std::string name, const std::vector<std::string>& labels,
                                               float defaultIndex);
    const Options& GetOptions() const { return options; }
    // An index outside the list is stored as 0.
    void SetValue(float index) override;
    // The nearest element's index.
    float FrameValue() const override;
    ParamInfo Describe() const override;

private:
    ParamOption(std::string name, Options options);
    Options options;
};

}  // namespace ffglqs
