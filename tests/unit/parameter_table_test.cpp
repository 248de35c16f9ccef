// The parameter table as a host reads it through plugMain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_calls.h"
#include "reference/parameter_table.h"

namespace {

using namespace test;

// Checks every row of the reference table against each per-parameter query a host can make, index
// by index, so the table's order must be the host's order.
TEST(ParameterTable, HostSeesTheEffectsSixThenTheFrameworksFifteen) {
    const std::vector<fx::reference::ParameterRow>& rows = fx::reference::parameterTable();
    const auto count = static_cast<uint32_t>(rows.size());
    ASSERT_EQ(call(FF_GET_NUM_PARAMETERS).UIntValue, count);

    // Queries that take only an index are made without an instance; the HostInstance
    // deinstantiates itself when the test ends.
    HostInstance instance;  // display names and values are asked of an instance
    for (uint32_t i = 0; i < count; ++i) {
        const fx::reference::ParameterRow& row = rows[i];
        SCOPED_TRACE(std::string("index ") + std::to_string(i) + " " + row.name);

        EXPECT_STREQ(static_cast<const char*>(callIndex(FF_GET_PARAMETER_NAME, i).PointerValue), row.name);
        EXPECT_EQ(callIndex(FF_GET_PARAMETER_TYPE, i).UIntValue, row.type);

        // The range is primed with -1, so a call that leaves it unwritten shows up unless a row's
        // own bound is -1.
        GetRangeStruct range{i, {-1.0f, -1.0f}};
        EXPECT_TRUE(isSuccess(callWith(FF_GET_RANGE, &range)));
        EXPECT_EQ(range.range.min, row.min);
        EXPECT_EQ(range.range.max, row.max);

        EXPECT_EQ(ffMixedToFloat(callIndex(FF_GET_PARAMETER_DEFAULT, i)), row.defaultValue);
        EXPECT_EQ(getParameter(instance.get(), i), row.defaultValue) << "instances start at the default";

        // The element count must equal the number of labels whether or not an instance is named.
        EXPECT_EQ(callIndex(FF_GET_NUM_PARAMETER_ELEMENTS, i).UIntValue, row.labels.size());
        EXPECT_EQ(callIndex(FF_GET_NUM_PARAMETER_ELEMENTS, i, instance.get()).UIntValue, row.labels.size());
        for (uint32_t e = 0; e < row.labels.size(); ++e) {
            GetParameterElementNameStruct element{i, e};
            EXPECT_STREQ(static_cast<const char*>(callWith(FF_GET_PARAMETER_ELEMENT_NAME, &element).PointerValue),
                         row.labels[e].c_str());
            // An element's value is its index as a float, the same number an option parameter
            // carries as its value.
            EXPECT_EQ(ffMixedToFloat(callWith(FF_GET_PARAMETER_ELEMENT_VALUE, &element)), static_cast<float>(e));
        }

        // displayName reads through a 64-byte buffer that allows at most 63 bytes to be written,
        // and gives "<failed>" if the call does not succeed.
        EXPECT_EQ(displayName(instance.get(), i), row.displayName);
        // Every parameter is expected to be visible and of standard usage.
        EXPECT_EQ(callIndex(FF_GET_PRAMETER_VISIBILITY, i).UIntValue, FF_TRUE);
        EXPECT_EQ(callIndex(FF_GET_PARAMETER_USAGE, i).UIntValue, FF_USAGE_STANDARD);
    }
}

}  // namespace
