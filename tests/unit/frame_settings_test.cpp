// The frame's settings: each parameter taken under its rule once, and what the passes read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/rozu_kestrovane.h"
#include "framework/frame_settings.h"

namespace {

using fx::Slot;

// A quiet NaN, sent to show that a NaN range value is expected to become the range's low end and a
// NaN option element 0.
const float kNaN = std::nanf("");

// The poster effect's parameters set as a host would, read as the next frame takes them.
class Poster : public ROZU_Kestrovane {
public:
    // Stores the value as a host's parameter set would; frameValue then reads it as it stands
    // after the per-frame rule.
    void set(const std::string& name, float value) { GetParam(name)->SetValue(value); }
    float frameValue(const std::string& name) const { return GetParam(name)->FrameValue(); }
    fx::FrameSettings settings() const {
        std::vector<float> values;
        // Gathers every parameter's frame value in parameter index order, the order in which the
        // values are handed to the reader.
        for (unsigned i = 0; i < GetNumParams(); ++i) values.push_back(GetParam(GetParamInfo(i)->name)->FrameValue());
        fx::FrameSettingsReader reader;
        // find comes before read; a new reader is built for each snapshot, so nothing carries over
        // between calls.
        reader.find(*this, true, kAutoRow);
        return reader.read(values);
    }
    // The row the reader is told belongs to this effect; Material option 1 is expected to resolve
    // to it.
    static constexpr int kAutoRow = 2;
};

// Every row of parameterTable must sit at the index equal to its slot, so a slot can index the
// table directly.
TEST(FrameSettings, EveryTableRowSitsAtItsSlot) {
    const auto& table = fx::parameterTable();
    ASSERT_EQ(table.size(), static_cast<std::size_t>(Slot::Count));
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(table[i].slot), i) << table[i].name;
}

TEST(FrameSettings, RangesAreHeldToTheirRangeAndOptionsRoundedToAnElement) {
    const struct {
        const char* name;
        float sent, taken;
    } cases[] = {
        {"Inertia", 1.5f, 1.5f},   {"Inertia", 5.0f, 2.0f},  {"Inertia", -1.0f, 0.0f},
        {"Inertia", kNaN, 0.0f},   {"Levels", 11.0f, 8.0f},  {"Motion_Decay", 1.0f, 0.99f},
        {"Material", 3.4f, 3.0f},  {"Material", 3.5f, 4.0f}, {"Material", 11.6f, 11.0f},
        {"Material", kNaN, 0.0f},  {"Scope", 0.5f, 1.0f},    {"Render_Scale", 2.2f, 2.0f},
    };
    // One poster serves every case, so each case overwrites that parameter's earlier value.
    Poster poster;
    for (const auto& c : cases) {
        poster.set(c.name, c.sent);
        EXPECT_EQ(poster.frameValue(c.name), c.taken) << c.name << " sent " << c.sent;
    }
}

// Option 0 gives no material and 1 the effect's own row; from 2 on, the rounded option minus 2 is
// the row, so 4.4 gives row 2 and 11 gives row 9.
TEST(FrameSettings, MaterialResolvesOnceToNoneTheEffectsRowOrALabelsRow) {
    const struct {
        float option;
        int row;
    } cases[] = {{0.0f, fx::kNoMaterial}, {1.0f, Poster::kAutoRow}, {2.0f, 0}, {4.4f, 2}, {11.0f, 9}};
    Poster poster;
    for (const auto& c : cases) {
        poster.set("Material", c.option);
        EXPECT_EQ(poster.settings().materialRow, c.row) << "option " << c.option;
    }
    // A Debris of 0.001 still counts as off, while 0.5 turns it on.
    poster.set("Debris", 0.001f);
    EXPECT_FALSE(poster.settings().debrisOn());
    poster.set("Debris", 0.5f);
    EXPECT_TRUE(poster.settings().debrisOn());
}

// A NaN Inertia is taken as 0 both in the fields and in the program choice, so generic inertia is
// off; Motion 0 turns off both motion reveal and reveal.
TEST(FrameSettings, OneValueFeedsTheProgramChoiceAndTheFields) {
    Poster poster;
    poster.set("Inertia", kNaN);
    poster.set("Studio_3D", 0.5f);
    poster.set("Motion_Mode", 1.0f);
    poster.set("Motion", 0.0f);
    poster.set("Scope", 1.0f);
    poster.set("Mask_Source", 1.0f);
    fx::FrameSettings s = poster.settings();
    EXPECT_EQ(s.fields.inertia, 0.0f);
    EXPECT_FALSE(s.acting.genericInertia);
    EXPECT_TRUE(s.acting.make3D);
    EXPECT_FALSE(s.acting.motionReveal);
    EXPECT_FALSE(s.fields.revealActive);
    EXPECT_EQ(s.fields.maskMode, 1.0f);

    // Parameters not set here keep their earlier values; Inertia 3 is clamped to 2 before it
    // reaches both the fields and the generic-inertia choice.
    poster.set("Inertia", 3.0f);
    poster.set("Motion", 0.5f);
    poster.set("Scope", 0.0f);
    s = poster.settings();
    EXPECT_EQ(s.fields.inertia, 2.0f);
    EXPECT_TRUE(s.acting.genericInertia);
    EXPECT_TRUE(s.acting.motionReveal);
    EXPECT_TRUE(s.fields.revealActive);
    EXPECT_EQ(s.fields.maskMode, 2.0f);  // the whole picture
}

}  // namespace
