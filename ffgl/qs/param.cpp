/*
 * Holds each parameter's raw host value and derives the value a frame uses: a range parameter
 * clamps, and an option parameter rounds to an element index. Describe turns a parameter into the
 * ParamInfo the host is given, with the current value as its default.
 */
#include "ffgl/qs/param.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ffglqs {

Param::Param(std::string name, FFUInt32 type, float value) : name(std::move(name)), type(type), value(value) {}

std::unique_ptr<Param> Param::Create(std::string name, FFUInt32 type, float value) {
    // Built with new rather than make_unique because the constructor is protected.
    return std::unique_ptr<Param>(new Param(std::move(name), type, value));
}

ParamInfo Param::Describe() const {
    ParamInfo info;
    info.name = name;
    info.type = type;
    info.defaultValue = value;
    return info;
}

ParamRange::ParamRange(std::string name, float value, RangeStruct range)
    : Param(std::move(name), FF_TYPE_STANDARD, value), range(range) {}

std::unique_ptr<ParamRange> ParamRange::Create(std::string name, float value, RangeStruct range) {
    return std::unique_ptr<ParamRange>(new ParamRange(std::move(name), value, range));
}

float ParamRange::FrameValue() const {
    const float value = GetValue();
    // std::clamp expects range.min to be no greater than range.max.
    return std::isnan(value) ? range.min : std::clamp(value, range.min, range.max);
}

ParamInfo ParamRange::Describe() const {
    ParamInfo info = Param::Describe();
    info.range = range;
    return info;
}

ParamOption::ParamOption(std::string name, Options options)
    : Param(std::move(name), FF_TYPE_OPTION, 0.0f), options(std::move(options)) {}

std::unique_ptr<ParamOption> ParamOption::Create(std::string name, const std::vector<std::string>& labels,
                                                 float defaultIndex) {
    Options options;
    // options.size() before each push is the new element's value: labels a, b, c get 0, 1, 2.
    for (const std::string& label : labels) options.push_back({label, static_cast<float>(options.size())});
    std::unique_ptr<ParamOption> param(new ParamOption(std::move(name), std::move(options)));
    // Goes through the override, so a default outside the list is stored as 0.
    param->SetValue(defaultIndex);
    return param;
}

void ParamOption::SetValue(float index) {
    // NaN fails both comparisons, so it goes to 0 like a negative index.
    const bool inList = index >= 0.0f && index < static_cast<float>(options.size());
    Param::SetValue(inList ? index : 0.0f);
}

float ParamOption::FrameValue() const {
    // The stored index is already inside the list: only its rounding can reach past the end.
    const float last = static_cast<float>(options.size() - 1);
    // With three elements, a stored 2.6 is in the list, rounds to 3 and is held to 2.
    return std::min(std::round(GetValue()), last);
}

ParamInfo ParamOption::Describe() const {
    ParamInfo info = Param::Describe();
    info.elements = options;
    return info;
}

}  // namespace ffglqs
