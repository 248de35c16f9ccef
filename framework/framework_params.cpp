/*
 * Builds the framework's parameter groups as lists of owned kit parameters for an effect to
 * register. It also gives two name helpers: a text search that decides whether effect code handles
 * body motion itself, and the name the host displays. Every default is a literal here except Scope
 * and Mask_Source, which follow the requested mask scope.
 */
#include "framework/framework_params.h"

#include <algorithm>

namespace fx {
namespace {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

// Which mask the effect starts with: 0 person by alpha, 1 person by luma key, 2 full frame.
struct MaskDefaults {
    float scope;       // "Full Frame" 0, "Person" 1
    float maskSource;  // "Alpha (KyvAlpha)" 0, "Luma Key" 1
};

// Any scope other than 1 or 2, including negative or large values, falls back to person by alpha.
MaskDefaults maskDefaults(int defaultMaskScope) {
    switch (defaultMaskScope) {
    case 1: return {1.0f, 1.0f};
    case 2: return {0.0f, 0.0f};
    default: return {1.0f, 0.0f};
    }
}

// A fold expression pushes each moved pointer into the vector in argument order. An initializer
// list could not be used because its elements are const, so move-only pointers could not be moved
// out of it.
template <class... P>
ParamList listOf(std::unique_ptr<P>... params) {
    ParamList list;
    (list.push_back(std::move(params)), ...);
    return list;
}

}  // namespace

ParamList motionParams() {
    return listOf(ParamOption::Create("Motion_Mode", {"No Motion", "Motion"}, 0.0f),
                  ParamRange::Create("Motion", 1.0f, {0.0f, 1.0f}),
                  ParamRange::Create(std::string(kMotionSensName), 0.6f, {0.0f, 1.0f}),
                  ParamRange::Create("Motion_Decay", 0.92f, {0.0f, 0.99f}));
}

ParamList studio3DParams() {
    return listOf(ParamRange::Create("Studio_3D", 0.0f, {0.0f, 1.0f}));
}

ParamList commonParams(int defaultMaskScope) {
    const MaskDefaults mask = maskDefaults(defaultMaskScope);
    // The Material labels must keep their order: None and Auto come before the ten material rows,
    // Fragment to Digital. The frame settings turn the option index into a row by that order.
    return listOf(ParamRange::Create("Debris", 0.35f, {0.0f, 1.0f}),
                  ParamRange::Create("Collide", 1.0f, {0.0f, 1.0f}),
                  ParamRange::Create("Ground", 1.0f, {0.0f, 1.0f}),
                  ParamOption::Create("Material",
                                      {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous",
                                       "Gas Fire", "Light", "Sparks", "Sand Dust", "Digital"},
                                      0.0f),
                  ParamRange::Create("Edge_Smooth", 0.8f, {0.0f, 1.0f}),
                  ParamRange::Create("Inertia", 1.0f, {0.0f, 2.0f}),
                  ParamOption::Create("Scope", {"Full Frame", "Person"}, mask.scope),
                  ParamOption::Create("Mask_Source", {"Alpha (KyvAlpha)", "Luma Key"}, mask.maskSource),
                  ParamRange::Create("Luma_Key", 0.12f, {0.0f, 1.0f}),
                  ParamOption::Create("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0.0f));
}

// This is a plain substring test, so a match inside a longer identifier such as inertiaScale also
// counts and turns the generic inertia off.
bool readsBodyMotion(std::string_view fragmentCode) {
    return fragmentCode.find("bodyVel") != std::string_view::npos ||
           fragmentCode.find("inertia") != std::string_view::npos;
}

std::string displayNameOf(std::string_view paramName) {
    std::string name(paramName);
    // Example: "Motion_Decay" is shown as "Motion Decay".
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

}  // namespace fx
