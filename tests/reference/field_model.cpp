/*
 * Reproduces on the CPU, pass by pass, the helper fields that a GPU pipeline computes from an
 * input picture. The mask pass turns four input taps per field texel into coverage (r) and
 * alpha-weighted luma (a). Two blur passes then add a small blur in g and a wide blur in b, and
 * quantizeHalf rounds each stage as an RGBA16F target would store it. The smoothing, motion and
 * physics passes each take the previous frame's image or state and return the next one, so a
 * caller feeds each result back on the following frame, with warm false on the first. Every
 * filtered read goes through sampleBilinear or samplePicture from the poster model.
 */
#include "reference/field_model.h"

#include <algorithm>
#include <cmath>

#include "reference/library_model.h"

namespace fx::reference::fields {
namespace {

using library::fxSmoothstep;

float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }
float mixf(float x, float y, float a) { return x * (1.0f - a) + y * a; }
float luma(float r, float g, float b) { return library::luma({r, g, b}); }

// Rounds to the 11 significant bits of a half float; zero, infinities and NaN pass through. frexp
// gives a mantissa in [0.5, 1), so scaling it by 2^11 and rounding keeps 11 bits. Example: 1 +
// 2^-11 gives mantissa 0.5 + 2^-12, scaled to 1024.5, which nearbyint rounds to 1024 under the
// default ties-to-even mode, so the result is 1.0.
float roundToHalf(float v) {
    if (v == 0.0f || !std::isfinite(v))
        return v;
    // Below 2^-14 halves are subnormal, with a fixed step of 2^-24.
    if (std::fabs(v) < std::ldexp(1.0f, -14))
        return std::ldexp(std::nearbyint(std::ldexp(v, 24)), -24);
    int exponent = 0;
    const float mantissa = std::frexp(v, &exponent);
    return std::ldexp(std::nearbyint(std::ldexp(mantissa, 11)), exponent - 11);
}

// The four taps of a field texel: a 2 x 2 pattern a quarter texel from its centre.
constexpr float kTaps[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};

// The offset is a quarter of a field texel, not of an input texel, so with texelU = 1/width the
// four taps straddle the field texel's centre.
RGBA inputTap(const InputTexture& input, float u, float v, int tap, float texelU, float texelV) {
    return samplePicture(input, u + kTaps[tap][0] * texelU / 4.0f, v + kTaps[tap][1] * texelV / 4.0f);
}

// The alpha byte the edge smoothing stores: the nearest to the eased one, at least a step
// toward the goal.
float easedByte(float last, float eased, float goal) {
    // If rounding leaves the byte where it was while the goal differs, it steps one byte toward
    // the goal instead, so easing with a small k still reaches the goal.
    const float byte = std::floor(eased + 0.5f);
    return byte == last && goal != last ? last + (goal > last ? 1.0f : -1.0f) : byte;
}

}  // namespace

Image quantizeHalf(const Image& image) {
    Image out = image;
    for (RGBA& p : out.pixels)
        p = {roundToHalf(p.r), roundToHalf(p.g), roundToHalf(p.b), roundToHalf(p.a)};
    return out;
}

// Coverage depends on mode: 0 uses alpha, 1 a smoothstep of straight-colour luma across lumaKey ±
// 0.04 (zero where alpha is under 1e-4), 2 full coverage, and any other value falls back to alpha.
// Example: lumaKey 0.12 gives full coverage above luma 0.16 and none below 0.08. Luma is weighted
// by alpha in a, so transparent taps add nothing; g and b stay zero for the blur passes.
Image maskPass(const InputTexture& input, int width, int height, int mode, float lumaKey) {
    const float texelU = 1.0f / static_cast<float>(width);
    const float texelV = 1.0f / static_cast<float>(height);
    return drawAtPixelCentres(width, height, [&](float u, float v, int, int) {
        float m = 0.0f;
        float l = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const RGBA c = inputTap(input, u, v, k, texelU, texelV);
            const float y = c.a > 1e-4f ? luma(c.r / c.a, c.g / c.a, c.b / c.a) : 0.0f;
            float cover = c.a;
            if (mode == 1)
                cover = c.a < 1e-4f ? 0.0f : fxSmoothstep(lumaKey - 0.04f, lumaKey + 0.04f, y);
            else if (mode == 2)
                cover = 1.0f;
            m += cover;
            l += y * c.a;
        }
        return RGBA{m / 4.0f, 0.0f, 0.0f, l / 4.0f};
    });
}

// Computes two Gaussians at once: 9 taps weighted exp(-i²/8) at one-texel steps, and 15 taps
// weighted exp(-i²/32) at three-texel steps, which reach 21 texels each way. Dividing by the
// weight sums leaves a constant field unchanged. The horizontal pass blurs r into both g and b,
// and the vertical pass blurs g and b in place, so it must run on the horizontal result. Taps
// beyond the border repeat the edge texel, and r and a are copied unchanged.
Image blurPass(const Image& source, bool vertical) {
    const float stepU = vertical ? 0.0f : 1.0f / static_cast<float>(source.width);
    const float stepV = vertical ? 1.0f / static_cast<float>(source.height) : 0.0f;
    return drawAtPixelCentres(source.width, source.height, [&](float u, float v, int x, int y) {
        const auto tap = [&](float offset) { return sampleBilinear(source, u + offset * stepU, v + offset * stepV); };
        float small = 0.0f, smallWeights = 0.0f;
        for (int i = -4; i <= 4; ++i) {
            const float w = std::exp(-static_cast<float>(i * i) / 8.0f);
            const RGBA t = tap(static_cast<float>(i));
            small += w * (vertical ? t.g : t.r);
            smallWeights += w;
        }
        float wide = 0.0f, wideWeights = 0.0f;
        for (int i = -7; i <= 7; ++i) {
            const float w = std::exp(-static_cast<float>(i * i) / 32.0f);
            const RGBA t = tap(3.0f * static_cast<float>(i));
            wide += w * (vertical ? t.b : t.r);
            wideWeights += w;
        }
        const RGBA& c = source.at(x, y);
        return RGBA{c.r, small / smallWeights, wide / wideWeights, c.a};
    });
}

// Rounds after each of the three passes, so each blur reads what the previous target stored rather
// than exact floats.
Image blurredField(const InputTexture& input, int width, int height, int mode, float lumaKey) {
    const Image mask = quantizeHalf(maskPass(input, width, height, mode, lumaKey));
    return quantizeHalf(blurPass(quantizeHalf(blurPass(mask, false)), true));
}

// For each channel, moves from previous toward current by f = floor + smoothstep(0.06, 0.35,
// |change|), clamped to [0, 1]. Example: floor 0.2 with a change of 0.5 gives f = 1, taking the
// new value outright, while a change of 0.03 gives f = 0.2. The loop indexes previous by current's
// pixel count, so both images need the same size.
Image fieldSmoothingPass(const Image& current, const Image& previous, float floor, bool warm) {
    if (!warm)
        return current;
    Image out(current.width, current.height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        float channels[4];
        for (int c = 0; c < 4; ++c) {
            const float now = current.pixels[i][c], before = previous.pixels[i][c];
            const float f = clamp01(floor + fxSmoothstep(0.06f, 0.35f, std::fabs(now - before)));
            channels[c] = before + (now - before) * f;
        }
        out.pixels[i] = {channels[0], channels[1], channels[2], channels[3]};
    }
    return out;
}

// Works in alpha bytes. The goal is the sampled input alpha scaled to 255, last is the previous
// output's, and when warm the byte eases toward the goal by k. k rises above floor for alpha
// changes between 0.1 and 0.45. The output has the size of previous and samples input bilinearly
// at its own texel centres.
Image edgeSmoothingPass(const Image& input, const Image& previous, float floor, bool warm) {
    return drawAtPixelCentres(previous.width, previous.height, [&](float u, float v, int x, int y) {
        const RGBA c = sampleBilinear(input, u, v);
        const RGBA& p = previous.at(x, y);
        const float k = clamp01(floor + fxSmoothstep(0.1f, 0.45f, std::fabs(c.a - p.a)));
        const float goal = std::floor(clamp01(c.a) * 255.0f + 0.5f);
        const float last = std::floor(p.a * 255.0f + 0.5f);
        const float eased = warm ? last + (goal - last) * k : goal;
        const float byte = easedByte(last, eased, goal);
        float s[3] = {0.0f, 0.0f, 0.0f};
        // Colour is unpremultiplied from the input when its alpha exceeds 0.02 or the byte has
        // reached a non-zero goal. Otherwise, on warm frames, it comes from the previous output if
        // that has alpha above 1e-3, and else it is black.
        if (c.a > 0.02f || (byte == goal && c.a > 0.0f))
            s[0] = c.r / c.a, s[1] = c.g / c.a, s[2] = c.b / c.a;
        else if (warm && p.a > 1e-3f)
            s[0] = p.r / p.a, s[1] = p.g / p.a, s[2] = p.b / p.a;
        // When the eased value rounds to the stored byte, colour is scaled by the unrounded eased
        // alpha; when easedByte forced a step, it uses that byte instead. Example: last 100, goal
        // 101, eased 100.3 stores byte 101 and scales colour by 101/255.
        const float colourAlpha = (byte == std::floor(eased + 0.5f) ? eased : byte) / 255.0f;
        return RGBA{s[0] * colourAlpha, s[1] * colourAlpha, s[2] * colourAlpha, byte / 255.0f};
    });
}

// Raw motion is the change between the mean luma of four input taps and the luma that the previous
// field kept in b. The threshold runs from 0.14 down to 0.012 as sensitivity rises; at sensitivity
// 0.6 raw motion eases in between 0.0632 and 0.178. The r channel keeps a trail: the larger of raw
// motion and decay times the mean of the old value and its four one-texel neighbours' mean. Cold
// frames give zero raw motion but still store luma for the next frame.
Image motionFieldPass(const InputTexture& input, const Image& previous, float sensitivity, float decay, bool warm) {
    const float texelU = 1.0f / static_cast<float>(previous.width);
    const float texelV = 1.0f / static_cast<float>(previous.height);
    return drawAtPixelCentres(previous.width, previous.height, [&](float u, float v, int x, int y) {
        float lc = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const RGBA c = inputTap(input, u, v, k, texelU, texelV);
            lc += luma(c.r, c.g, c.b);
        }
        lc /= 4.0f;
        const RGBA& p = previous.at(x, y);
        const float threshold = mixf(0.14f, 0.012f, sensitivity);
        const float raw = fxSmoothstep(threshold, 2.5f * threshold + 0.02f, std::fabs(lc - p.b)) * (warm ? 1.0f : 0.0f);
        const float nb = (sampleBilinear(previous, u + texelU, v).r + sampleBilinear(previous, u - texelU, v).r +
                          sampleBilinear(previous, u, v + texelV).r + sampleBilinear(previous, u, v - texelV).r) /
                         4.0f;
        return RGBA{std::max(raw, mixf(p.r, nb, 0.5f) * decay), raw, lc, 1.0f};
    });
}

Image motionHistoryPass(const Image& current, const Image& previous, const Image& history, float threshold,
                        float decay, bool warm) {
    const float texelU = 1.0f / static_cast<float>(history.width);
    const float texelV = 1.0f / static_cast<float>(history.height);
    return drawAtPixelCentres(history.width, history.height, [&](float u, float v, int x, int y) {
        int changed = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const float qu = u + static_cast<float>(i) * texelU, qv = v + static_cast<float>(j) * texelV;
                const RGBA c = sampleBilinear(current, qu, qv), d = sampleBilinear(previous, qu, qv);
                const float difference = std::fabs(luma(c.r, c.g, c.b) - luma(d.r, d.g, d.b));
                // A sample counts as changed when either the luma change or 0.8 times the alpha
                // change reaches the threshold; all nine samples are bilinear reads at one-texel
                // offsets.
                changed += std::max(difference, 0.8f * std::fabs(c.a - d.a)) >= threshold;
            }
        // Nine counts feed a smoothstep from 2.5 to 5: two or fewer changed samples give 0, three
        // give about 0.10, and five or more give 1.
        const float raw = fxSmoothstep(2.5f, 5.0f, static_cast<float>(changed)) * (warm ? 1.0f : 0.0f);
        const auto trail = [&](float du, float dv) { return sampleBilinear(history, u + du, v + dv).r; };
        const float spread = trail(2.0f * texelU, 0.0f) + trail(-2.0f * texelU, 0.0f) + trail(0.0f, 2.0f * texelV) +
                             trail(0.0f, -2.0f * texelV);
        // The trail is half the texel's own history plus an eighth of each of four samples two
        // texels away.
        const float hb = 0.5f * history.at(x, y).r + 0.125f * spread;
        // The fading trail drops by at least a byte.
        const float spreadByte = std::floor(hb * 255.0f + 0.5f);
        // The decayed byte is capped one below the undecayed byte, so a decay near 1 still fades.
        // Example: hb·255 = 100 with decay 0.999 rounds to 100 and is capped to 99. The larger of
        // raw motion and that faded trail is stored, computed in byte units.
        const float faded = std::min(std::floor(hb * 255.0f * decay + 0.5f), std::max(spreadByte - 1.0f, 0.0f));
        return RGBA{std::max(raw * 255.0f, faded) / 255.0f, raw, 0.0f, 1.0f};
    });
}

// For each texel, fits a flow to a signal by least squares over a 5 x 5 window spaced 1.5 texels
// apart. The signal is 0.75 of the small blur plus 0.25 of the luma, and its time derivative is
// taken against the previous frame's copy kept in last.physVTex. The flow is blended into a
// velocity memory, and the clamped acceleration of that velocity drives a damped spring. Window
// sums run in double precision; both results are rounded to half as stored.
PhysicsState physicsPass(const Image& maskField, const PhysicsState& last, float dt, float inertia, bool warm) {
    const float ex = 1.0f / static_cast<float>(maskField.width);
    const float ey = 1.0f / static_cast<float>(maskField.height);
    const float on = warm ? 1.0f : 0.0f;
    const auto signal = [&](float u, float v) {
        const RGBA m = sampleBilinear(maskField, u, v);
        return 0.75f * m.g + 0.25f * m.a;
    };
    // physVTex's b and a hold the mask field's g and a from the previous call, as written below,
    // so this rebuilds the previous frame's signal.
    const auto lastSignal = [&](float u, float v) {
        const RGBA m = sampleBilinear(last.physVTex, u, v);
        return 0.75f * m.b + 0.25f * m.a;
    };
    PhysicsState next{Image(maskField.width, maskField.height), Image(maskField.width, maskField.height)};
    for (int y = 0; y < maskField.height; ++y)
        for (int x = 0; x < maskField.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) * ex, v = (static_cast<float>(y) + 0.5f) * ey;
            const RGBA& field = maskField.at(x, y);
            const RGBA& phys = last.physField.at(x, y);
            const RGBA& springVelocity = last.physVTex.at(x, y);

            double sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
            for (int j = -2; j <= 2; ++j)
                for (int i = -2; i <= 2; ++i) {
                    const float qu = u + 1.5f * static_cast<float>(i) * ex, qv = v + 1.5f * static_cast<float>(j) * ey;
                    const double gx = (signal(qu + ex, qv) - signal(qu - ex, qv)) / (2.0 * ex);
                    const double gy = (signal(qu, qv + ey) - signal(qu, qv - ey)) / (2.0 * ey);
                    const double t = (signal(qu, qv) - lastSignal(qu, qv)) / dt;
                    const double w = std::exp(-0.25 * (i * i + j * j));
                    sxx += gx * gx * w, sxy += gx * gy * w, syy += gy * gy * w;
                    sxt += gx * t * w, syt += gy * t * w;
                }
            const double trace = sxx + syy;
            // Adding lambda, 2% of the trace plus 0.001, to the diagonal keeps the 2 x 2 system
            // solvable in flat regions. There all sums are 0, so det is 1e-6, which is exactly the
            // floor, and the solved flow is zero.
            const double lambda = 0.02 * trace + 0.001;
            const double det = std::max((sxx + lambda) * (syy + lambda) - sxy * sxy, 1e-6);
            float vnx = static_cast<float>(-((syy + lambda) * sxt - sxy * syt) / det);
            float vny = static_cast<float>(-((sxx + lambda) * syt - sxy * sxt) / det);
            vnx = std::clamp(vnx, -4.0f, 4.0f), vny = std::clamp(vny, -4.0f, 4.0f);
            // Speeds under 0.03 are zeroed and fade in up to 0.09, suppressing noise. Confidence
            // rises with gradient energy between 20 and 200 and is zero on cold frames.
            const float noise = fxSmoothstep(0.03f, 0.09f, std::hypot(vnx, vny));
            vnx *= noise, vny *= noise;
            const float confidence = fxSmoothstep(20.0f, 200.0f, static_cast<float>(trace)) * on;

            float nx = 0.0f, ny = 0.0f, weights = 0.0f;
            for (int k = 0; k < 8; ++k) {
                const float angle = 6.28318530718f * static_cast<float>(k) / 8.0f;
                const float qu = u + std::cos(angle) * 2.5f * ex, qv = v + std::sin(angle) * 2.5f * ey;
                // Adding 0.3 keeps each weight positive wherever the small blur is not negative,
                // so the division after the loop cannot be by zero.
                const float m = 0.3f + sampleBilinear(maskField, qu, qv).g;
                const RGBA neighbour = sampleBilinear(last.physField, qu, qv);
                nx += m * neighbour.r, ny += m * neighbour.g;
                weights += m;
            }
            nx /= weights, ny /= weights;

            const float inside = fxSmoothstep(0.3f, 0.7f, field.g);
            // Velocity memory decays faster outside the mask. At dt 1/60, keep is about 0.936
            // outside and 0.975 inside.
            const float keep = std::exp(-dt * mixf(4.0f, 1.5f, inside));
            // Keeps 35% of the texel's own last velocity against 65% of the ring average, decays
            // that mix, then blends up to 60% toward the measured flow by confidence; cold frames
            // give zero.
            const float velX = mixf(mixf(nx, phys.r, 0.35f) * keep, vnx, 0.6f * confidence) * on;
            const float velY = mixf(mixf(ny, phys.g, 0.35f) * keep, vny, 0.6f * confidence) * on;
            const float accX = std::clamp((velX - phys.r) / dt, -6.0f, 6.0f);
            const float accY = std::clamp((velY - phys.g) / dt, -6.0f, 6.0f);

            const float stiffness = 101.0f;
            // With unit mass this is a damping ratio of 0.35; 2 · 0.35 · √101 ≈ 7.04.
            const float damping = 2.0f * 0.35f * std::sqrt(stiffness);
            // Semi-implicit Euler: the spring velocity updates first from displacement, damping
            // and the inertia-scaled acceleration. The displacement then advances with the new
            // velocity and is clamped to ±0.08.
            const float svX = springVelocity.r +
                              (-stiffness * phys.b - damping * springVelocity.r - 3.0f * inertia * accX) * dt;
            const float svY = springVelocity.g +
                              (-stiffness * phys.a - damping * springVelocity.g - 3.0f * inertia * accY) * dt;
            const float dX = std::clamp(phys.b + svX * dt, -0.08f, 0.08f);
            const float dY = std::clamp(phys.a + svY * dt, -0.08f, 0.08f);

            // On cold frames the spring velocity and displacement are zeroed, but the mask values
            // are still kept for the next frame's time derivative.
            next.physVTex.at(x, y) = {svX * on, svY * on, field.g, field.a};
            next.physField.at(x, y) = {velX, velY, dX * on, dY * on};
        }
    return {quantizeHalf(next.physField), quantizeHalf(next.physVTex)};
}

// Averages the displacement in b and a over nine taps: the centre with weight 2, and eight taps at
// radius 0.04·√(k/8) in uv, turning by 2.39996 radians per tap. 10 is the total weight. aspectYX
// scales only the u offsets, and tap positions are clamped to [0, 1].
Image inertiaLowPass(const Image& physField, float aspectYX) {
    return drawAtPixelCentres(physField.width, physField.height, [&](float u, float v, int, int) {
        float dx = 0.0f, dy = 0.0f;
        for (int k = 0; k < 9; ++k) {
            const float angle = 2.39996f * static_cast<float>(k);
            const float radius = k == 0 ? 0.0f : 0.04f * std::sqrt(static_cast<float>(k) / 8.0f);
            const RGBA t = sampleBilinear(physField, clamp01(u + std::cos(angle) * radius * aspectYX),
                                          clamp01(v + std::sin(angle) * radius));
            const float weight = k == 0 ? 2.0f : 1.0f;
            dx += weight * t.b;
            dy += weight * t.a;
        }
        return RGBA{dx / 10.0f, dy / 10.0f, 0.0f, 1.0f};
    });
}

}  // namespace fx::reference::fields
