/*
 * Advances one living debris piece by one time step `in.dt`: drag and gravity solved exactly,
 * seeded turbulence, then collision with the body described by `field`, a floor and the side
 * edges, and finally depth, spin, tilt and life. The turbulence hash `h21` depends only on the
 * piece index and `in.seed`, so the same seed gives the same kicks. The piece comes in by value
 * and the updated copy is returned.
 */
#include "reference/debris_model.h"

#include <algorithm>
#include <cmath>

#include "framework/glsl_constants.h"

namespace fx::reference::debris {

namespace {
float fract(float v) { return v - std::floor(v); }
}  // namespace

// Hashes two floats to a value in [0, 1), because it ends with `fract`.
float h21(float x, float y) {
    float qx = fract(x * 123.34f);
    float qy = fract(y * 456.21f);
    const float d = qx * (qx + 45.32f) + qy * (qy + 45.32f);
    qx += d;
    qy += d;
    return fract(qx * qy);
}

Piece stepLiving(Piece p, int index, const Material& m, const Field& field, const StepInputs& in) {
    const float i = static_cast<float>(index);
    const float sizeMid = (m.sizeMin + m.sizeMax) * 0.5f;
    // The time constant grows with piece size relative to the material's middle size, clamped to
    // 0.35 to 2.8 times `m.tau`; a piece four times the middle size gets the 2.8 cap.
    const float tau = m.tau * std::clamp(p.size / std::max(sizeMid, 1e-4f), 0.35f, 2.8f);
    // Exact solution of drag plus gravity over `dt`: velocity relaxes toward terminal `gvy` by
    // factor `k`, and position uses the old velocities, so `Vx` and `Vy` are saved first.
    const float k = std::exp(-in.dt / tau);
    const float gvy = -p.grav * tau;
    const float Vx = p.vx, Vy = p.vy;
    p.vx = Vx * k;
    p.vy = gvy + (Vy - gvy) * k;
    p.x += Vx * tau * (1.0f - k);
    p.y += gvy * in.dt + (Vy - gvy) * tau * (1.0f - k);
    const float turb = m.turb * std::sqrt(in.dt) * 4.0f;
    p.vx += (h21(i, in.seed) - 0.5f) * turb / in.aspect;
    p.vy += (h21(in.seed, i + 5.0f) - 0.5f) * turb;
    const float age = (1.0f - p.life) * m.life;

    const float collide = m.collide * in.collide;
    if (collide > 0 && age > 0.08f && std::abs(p.z) < 0.28f && field.coverage(p.x, p.y) > 0.5f) {
        // Central differences of the wide blur; the normal points down the gradient, out of the
        // body, and x is scaled by aspect so it is isotropic on screen.
        const float gx = field.wideBlur(p.x + 0.004f, p.y) - field.wideBlur(p.x - 0.004f, p.y);
        const float gy = field.wideBlur(p.x, p.y + 0.004f) - field.wideBlur(p.x, p.y - 0.004f);
        const float gPx = gx / in.aspect, gPy = gy;
        const float len = std::sqrt(gPx * gPx + gPy * gPy);
        if (len > 1e-6f) {
            const float nx = -gPx / len, ny = -gPy / len;
            const float bx = field.bodyVx * kBodyVelocityScale * in.aspect, by = field.bodyVy * kBodyVelocityScale;
            float vrx = p.vx * in.aspect - bx, vry = p.vy - by;
            const float vn = vrx * nx + vry * ny;
            // Only motion into the body, relative to the body's own velocity, is reflected with
            // restitution; the tangential part loses friction.
            if (vn < 0) {
                const float vtx = vrx - vn * nx, vty = vry - vn * ny;
                const float r = m.rest * collide, fr = m.fric * collide;
                vrx = -r * vn * nx + vtx * (1 - fr);
                vry = -r * vn * ny + vty * (1 - fr);
                p.spin += (vtx * ny - vty * nx) * 40.0f * fr;
                p.tspd += std::abs(vn) * 6.0f * fr;
                p.vx = (bx + vrx) / in.aspect;
                p.vy = by + vry;
            }
            // Push-out runs even without approach, at least 0.004 and deeper where the small blur
            // passes 0.5.
            const float pen = std::max((field.smallBlur(p.x, p.y) - 0.5f) * 0.03f, 0.0f) + 0.004f;
            p.x += nx / in.aspect * pen * collide;
            p.y += ny * pen * collide;
        }
    }

    if (in.ground > 0.5f && collide > 0 && p.grav > 0.05f) {
        const float fy = 0.03f + p.size * 0.5f;
        if (p.y < fy) {
            p.y = fy;
            if (p.vy < 0) {
                p.vy = -p.vy * m.rest;
                if (p.vy < 0.06f) p.vy = 0;
                p.vx *= 1.0f - m.fric * 0.7f;
                p.spin *= 0.4f;
                p.tspd *= 0.3f;
            }
            p.vx *= std::exp(-in.dt * 6.0f * m.fric);
            // Tilt eases a quarter of the way per step toward the nearest multiple of pi.
            const float lying = std::floor(p.tilt / 3.14159f + 0.5f) * 3.14159f;
            p.tilt += (lying - p.tilt) * 0.25f;
        }
    }

    if (collide > 0) {
        if (p.x < 0 && p.vx < 0) p.x = 0, p.vx = -p.vx * m.rest;
        if (p.x > 1 && p.vx > 0) p.x = 1, p.vx = -p.vx * m.rest;
    }

    p.vz *= k;
    p.z = std::clamp(p.z + p.vz * in.dt, -1.1f, 3.0f);
    p.ang += p.spin * in.dt;
    p.spin *= std::exp(-in.dt / 1.5f);
    p.tilt += p.tspd * in.dt;
    p.tspd *= std::exp(-in.dt / 2.0f);
    // A `lifeS` of 0.1 or less counts as 1 here and is set to 1 below.
    p.life -= in.dt / (m.life * (p.lifeS <= 0.1f ? 1.0f : p.lifeS));
    if (p.x < -0.2f || p.x > 1.2f || p.y < -0.2f || p.y > 1.35f) p.life = 0;
    p.life = std::max(p.life, 0.0f);
    p.spawned = 0;
    if (p.lifeS <= 0.1f) p.lifeS = 1;
    return p;
}

}  // namespace fx::reference::debris
