// The 21 parameters of the poster effect exactly as a host lists them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_calls.h"

namespace {

using namespace test;

struct Row {
    const char* name;
    uint32_t type;
    float min, max;  // the reported range; {0, 1} for options
    float defaultValue;
    std::vector<std::string> labels;
    const char* displayName;
};

const std::vector<std::string> kNoLabels;

TEST(ParameterTable, HostSeesTheEffectsSixThenTheFrameworksFifteen) {
    const Row rows[] = {
        {"Levels", FF_TYPE_STANDARD, 2, 8, 4, kNoLabels, "Levels"},
        {"Hue_Shift", FF_TYPE_STANDARD, 0, 1, 0.3f, kNoLabels, "Hue Shift"},
        {"Edges", FF_TYPE_STANDARD, 0, 1, 0.7f, kNoLabels, "Edges"},
        {"Saturation", FF_TYPE_STANDARD, 0, 1, 1.0f, kNoLabels, "Saturation"},
        {"Volume_3D", FF_TYPE_STANDARD, 0, 1, 0, kNoLabels, "Volume 3D"},
        {"Mix", FF_TYPE_STANDARD, 0, 1, 1.0f, kNoLabels, "Mix"},
        {"Motion_Mode", FF_TYPE_OPTION, 0, 1, 0, {"No Motion", "Motion"}, "Motion Mode"},
        {"Motion", FF_TYPE_STANDARD, 0, 1, 1.0f, kNoLabels, "Motion"},
        {"Motion_Sens", FF_TYPE_STANDARD, 0, 1, 0.6f, kNoLabels, "Motion Sens"},
        {"Motion_Decay", FF_TYPE_STANDARD, 0, 0.99f, 0.92f, kNoLabels, "Motion Decay"},
        {"Studio_3D", FF_TYPE_STANDARD, 0, 1, 0, kNoLabels, "Studio 3D"},
        {"Debris", FF_TYPE_STANDARD, 0, 1, 0.35f, kNoLabels, "Debris"},
        {"Collide", FF_TYPE_STANDARD, 0, 1, 1.0f, kNoLabels, "Collide"},
        {"Ground", FF_TYPE_STANDARD, 0, 1, 1.0f, kNoLabels, "Ground"},
        {"Material", FF_TYPE_OPTION, 0, 1, 0,
         {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
          "Sand Dust", "Digital"},
         "Material"},
        {"Edge_Smooth", FF_TYPE_STANDARD, 0, 1, 0.8f, kNoLabels, "Edge Smooth"},
        {"Inertia", FF_TYPE_STANDARD, 0, 2, 1.0f, kNoLabels, "Inertia"},
        {"Scope", FF_TYPE_OPTION, 0, 1, 0, {"Full Frame", "Person"}, "Scope"},
        {"Mask_Source", FF_TYPE_OPTION, 0, 1, 0, {"Alpha (KyvAlpha)", "Luma Key"}, "Mask Source"},
        {"Luma_Key", FF_TYPE_STANDARD, 0, 1, 0.12f, kNoLabels, "Luma Key"},
        {"Render_Scale", FF_TYPE_OPTION, 0, 1, 0, {"Auto", "Full", "75%", "50%"}, "Render Scale"},
    };
    const uint32_t count = sizeof rows / sizeof rows[0];
    ASSERT_EQ(call(FF_GET_NUM_PARAMETERS).UIntValue, count);

    HostInstance instance;  // display names and values are asked of an instance
    for (uint32_t i = 0; i < count; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(std::string("index ") + std::to_string(i) + " " + row.name);

        EXPECT_STREQ(static_cast<const char*>(callIndex(FF_GET_PARAMETER_NAME, i).PointerValue), row.name);
        EXPECT_EQ(callIndex(FF_GET_PARAMETER_TYPE, i).UIntValue, row.type);

        GetRangeStruct range{i, {-1.0f, -1.0f}};
        EXPECT_TRUE(isSuccess(callWith(FF_GET_RANGE, &range)));
        EXPECT_EQ(range.range.min, row.min);
        EXPECT_EQ(range.range.max, row.max);

        EXPECT_EQ(ffMixedToFloat(callIndex(FF_GET_PARAMETER_DEFAULT, i)), row.defaultValue);
        EXPECT_EQ(getParameter(instance.get(), i), row.defaultValue) << "instances start at the default";

        EXPECT_EQ(callIndex(FF_GET_NUM_PARAMETER_ELEMENTS, i).UIntValue, row.labels.size());
        EXPECT_EQ(callIndex(FF_GET_NUM_PARAMETER_ELEMENTS, i, instance.get()).UIntValue, row.labels.size());
        for (uint32_t e = 0; e < row.labels.size(); ++e) {
            GetParameterElementNameStruct element{i, e};
            EXPECT_STREQ(static_cast<const char*>(callWith(FF_GET_PARAMETER_ELEMENT_NAME, &element).PointerValue),
                         row.labels[e].c_str());
            EXPECT_EQ(ffMixedToFloat(callWith(FF_GET_PARAMETER_ELEMENT_VALUE, &element)), static_cast<float>(e));
        }

        EXPECT_EQ(displayName(instance.get(), i), row.displayName);
        EXPECT_EQ(callIndex(FF_GET_PRAMETER_VISIBILITY, i).UIntValue, FF_TRUE);
        EXPECT_EQ(callIndex(FF_GET_PARAMETER_USAGE, i).UIntValue, FF_USAGE_STANDARD);
    }
}

}  // namespace
