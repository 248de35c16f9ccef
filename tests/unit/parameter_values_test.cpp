// Values travel in the parameter's own units; an option carries its element index.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host_calls.h"

namespace {

using namespace test;

constexpr uint32_t kLevels = 0;         // range 2..8
constexpr uint32_t kMaterial = 14;      // 12 elements
constexpr uint32_t kRenderScale = 20;   // 4 elements

// Range values are stored exactly as sent, even outside their range; an option value at or past
// its element count, negative or NaN is stored as 0, and a whole number below the count is kept.
TEST(ParameterValues, StoredAsSentOrFallBackToTheFirstElement) {
    const struct {
        uint32_t index;
        float sent;
        float stored;
    } cases[] = {
        {kLevels, 7.3f, 7.3f},
        {kLevels, 11.0f, 11.0f},  // out of range: still not clamped or normalised
        {kLevels, -2.5f, -2.5f},
        {kMaterial, 11.0f, 11.0f},
        {kMaterial, 4.0f, 4.0f},
        {kMaterial, 12.0f, 0.0f},  // at the element count
        {kMaterial, 300.0f, 0.0f},
        {kMaterial, -1.0f, 0.0f},
        {kMaterial, std::nanf(""), 0.0f},
        {kRenderScale, 3.0f, 3.0f},
        {kRenderScale, 4.0f, 0.0f},
    };
    HostInstance instance;
    for (const auto& c : cases) {
        SCOPED_TRACE("parameter " + std::to_string(c.index) + " sent " + std::to_string(c.sent));
        // Each case first sets 1, so a stored 0 can only come from the fall-back rule and not from
        // an earlier case.
        setParameter(instance.get(), c.index, 1.0f);
        EXPECT_EQ(setParameter(instance.get(), c.index, c.sent), FF_SUCCESS);
        EXPECT_EQ(getParameter(instance.get(), c.index), c.stored);
    }
}

// The display is the stored value printed with six decimals; 123456789 becomes 123456792 as a
// float before it is printed.
TEST(ParameterValues, DisplayTextIsTheValueWithSixDecimals) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {7.3f, "7.300000"},
        {11.0f, "11.000000"},
        {-0.5f, "-0.500000"},
        {123456789.0f, "123456792.00000"},  // cut to 15 characters and a terminator
    };
    HostInstance instance;
    for (const auto& c : cases) {
        setParameter(instance.get(), kLevels, c.value);
        // The display text is asked of the instance, since it reflects that instance's stored
        // value.
        const auto* text = static_cast<const char*>(callIndex(FF_GET_PARAMETER_DISPLAY, kLevels, instance.get()).PointerValue);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
    }
}

// A value set on one instance leaves another at the Levels default of 4.
TEST(ParameterValues, InstancesKeepTheirOwnValues) {
    HostInstance first;
    HostInstance second;
    setParameter(first.get(), kLevels, 6.0f);
    EXPECT_EQ(getParameter(first.get(), kLevels), 6.0f);
    EXPECT_EQ(getParameter(second.get(), kLevels), 4.0f);
}

}  // namespace
