// FXBase::setupEffect on tiny effects: which framework parameters appear and which flags it sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/fx_base.h"
#include "framework/program_assembly.h"

namespace {

// The shader body most cases share: it passes the input straight through, so the cases differ only
// in their arguments and their own parameters.
const char kPlainCode[] = "void main()\n{\n\tfragColor = texture( inputTexture, i_uv );\n}\n";

// Registers the given own parameters first, each a 0 to 1 range with default 0.5, and then calls
// setupEffect. The framework's parameters therefore follow them in the lists the tests expect.
class TinyEffect : public FXBase {
public:
    // The order matters: setupEffect can only see the own parameters added before it. An own
    // parameter named exactly Motion_Sens is what drops the motion group in the first test.
    TinyEffect(const std::vector<std::string>& ownParams, const std::string& code, bool make3D, int materialRow,
               int maskScope, BodyMotion bodyMotion = BodyMotion::PictureRidesBody) {
        for (const std::string& name : ownParams) AddParam(ffglqs::ParamRange::Create(name, 0.5f, {0.0f, 1.0f}));
        setupEffect(code, make3D, bodyMotion, materialRow, maskScope);
    }
    // Aliases so the test tables can name the BodyMotion values through TinyEffect.
    static constexpr BodyMotion kRides = BodyMotion::PictureRidesBody;
    static constexpr BodyMotion kReadsIt = BodyMotion::EffectReadsIt;

    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (unsigned i = 0; i < GetNumParams(); ++i) list.push_back(GetParamInfo(i)->name);
        return list;
    }
    // Returns the default of the first parameter with exactly that name, or -1 when there is none.
    // -1 differs from every default the tests compare against, which are all 0 or 1.
    float defaultOf(const std::string& name) const {
        for (unsigned i = 0; i < GetNumParams(); ++i)
            if (GetParamInfo(i)->name == name) return GetParamInfo(i)->defaultValue;
        return -1.0f;
    }
    bool programStartsWithFlags(const fx::ProgramFlags& flags) const {
        // rfind with position 0 can only match at index 0, so this is a prefix test on the program
        // text.
        return getEffectProgramText().rfind(fx::programDefines(flags), 0) == 0;
    }
};

// The framework's parameters in the order setupEffect appends them. When Studio_3D is present, it
// sits between the two groups.
const std::vector<std::string> kMotion = {"Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay"};
const std::vector<std::string> kCommon = {"Debris",      "Collide", "Ground", "Material",   "Edge_Smooth",
                                          "Inertia",     "Scope",   "Mask_Source", "Luma_Key", "Render_Scale"};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The motion group is dropped only for an own parameter whose whole name equals Motion_Sens, with
// the same case. Studio_3D appears only with make3D. Both motion flags follow the same decision as
// the motion group.
TEST(SetupEffect, MotionGroupAndStudio3DFollowTheEffect) {
    const struct {
        const char* what;
        std::vector<std::string> own;
        bool make3D;
        std::vector<std::string> expected;
        bool motion;
    } cases[] = {
        {"no parameters of its own", {}, true, concat({kMotion, {"Studio_3D"}, kCommon}), true},
        {"its own Motion_Sens", {"Amount", "Motion_Sens"}, true,
         concat({{"Amount", "Motion_Sens", "Studio_3D"}, kCommon}), false},
        {"differs only in case", {"motion_sens"}, true, concat({{"motion_sens"}, kMotion, {"Studio_3D"}, kCommon}),
         true},
        {"merely begins with it", {"Motion_Sensitivity"}, true,
         concat({{"Motion_Sensitivity"}, kMotion, {"Studio_3D"}, kCommon}), true},
        {"make3D off", {"Amount"}, false, concat({{"Amount"}, kMotion, kCommon}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TinyEffect effect(c.own, kPlainCode, c.make3D, 0, 2);
        EXPECT_EQ(effect.names(), c.expected);
        EXPECT_EQ(effect.isMotionRevealEnabled(), c.motion);
        EXPECT_EQ(effect.isMotionFieldEnabled(), c.motion);
        // Every case here uses the default PictureRidesBody, so the first flag, the
        // generic-inertia one in the next test, is always true.
        EXPECT_TRUE(effect.programStartsWithFlags({true, c.make3D, c.motion}));
        EXPECT_EQ(effect.GetMinInputs(), 1u);
        EXPECT_EQ(effect.GetMaxInputs(), 1u);
    }
}

// The effect's word decides; what its code mentions, comments included, does not.
TEST(SetupEffect, GenericInertiaOnlyWhenTheEffectSaysItsPictureRidesTheBody) {
    const struct {
        const char* code;
        TinyEffect::BodyMotion bodyMotion;
        bool generic;
    } cases[] = {
        {kPlainCode, TinyEffect::kRides, true},
        {"// follows the inertia of the body\nvoid main() { fragColor = vec4(0.0); }\n", TinyEffect::kRides, true},
        {"void main() { fragColor = vec4(bodyVel(i_uv), 0.0, 1.0); }\n", TinyEffect::kReadsIt, false},
        {kPlainCode, TinyEffect::kReadsIt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Only BodyMotion and the code vary here. The second case has a comment that mentions
        // inertia and still keeps generic inertia. The fourth has no bodyVel call and still loses
        // it.
        const TinyEffect effect({}, c.code, true, 0, 2, c.bodyMotion);
        EXPECT_EQ(effect.isGenericInertia(), c.generic);
        EXPECT_TRUE(effect.programStartsWithFlags({c.generic, true, true}));
    }
}

// Rows are clamped to 0..9: 12 becomes 9 and -3 becomes 0, while 0, 2 and 9 stay as they are.
TEST(SetupEffect, MaterialRowIsClampedToTheTable) {
    const struct {
        int given;
        int stored;
    } cases[] = {{12, 9}, {-3, 0}, {2, 2}, {0, 0}, {9, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(TinyEffect({}, kPlainCode, true, c.given, 2).getAutoMaterialRow(), c.stored) << c.given;
}

// Only 2 sets Scope's default to 0, and only 1 sets Mask_Source's default to 1. Every other value,
// including the out-of-range 3 and -1, gives Scope 1 and Mask_Source 0.
TEST(SetupEffect, MaskScopeChoosesTheScopeAndMaskSourceDefaults) {
    const struct {
        int maskScope;
        float scope;
        float maskSource;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 0}, {3, 1, 0}, {-1, 1, 0}};
    for (const auto& c : cases) {
        const TinyEffect effect({}, kPlainCode, true, 0, c.maskScope);
        EXPECT_EQ(effect.defaultOf("Scope"), c.scope) << c.maskScope;
        EXPECT_EQ(effect.defaultOf("Mask_Source"), c.maskSource) << c.maskScope;
    }
}

// Adds one parameter before setupEffect and one after it, showing which parameters setupEffect's
// display-name pass reaches.
class LateParamEffect : public FXBase {
public:
    LateParamEffect() {
        AddParam(ffglqs::ParamRange::Create("Own_Early_Param", 0.0f, {0.0f, 1.0f}));
        setupEffect(kPlainCode, false, BodyMotion::PictureRidesBody, 0, 2);
        AddParam(ffglqs::ParamRange::Create("Late_Param", 0.0f, {0.0f, 1.0f}));
    }
};

TEST(SetupEffect, DisplayNamesReplaceUnderscoresForParametersRegisteredBeforeIt) {
    const LateParamEffect effect;
    const unsigned last = effect.GetNumParams() - 1;
    EXPECT_EQ(effect.GetParamInfo(0)->displayName, "Own Early Param");
    EXPECT_EQ(effect.GetParamInfo(last)->name, "Late_Param");
    // Late_Param was registered after setupEffect, so it keeps an empty display name.
    EXPECT_EQ(effect.GetParamInfo(last)->displayName, "") << "the host then shows the name";
    // Option labels keep their text.
    const ParamInfo* maskSource = effect.GetParamInfo(last - 3);
    ASSERT_EQ(maskSource->name, "Mask_Source");
    EXPECT_EQ(maskSource->elements[0].name, "Alpha (KyvAlpha)");
}

}  // namespace
