// Debris through the built module: a keyed subject that moves fast sheds pieces of every
// material onto a transparent background; the pieces live on when the material or the render
// scale changes. The fixture checks the host contract after every call.
#include <cmath>
#include <string>

#include "e2e/e2e_fixture.h"

namespace fx::e2e {
namespace {

using reference::Image;

constexpr int kWidth = 160;
constexpr int kHeight = 90;
constexpr double kFps = 30.0;
constexpr float kRadius = 0.22f;  // picture heights

// The subject's centre in uv at a frame: it sweeps across the picture and back.
float subjectU(int frame) { return 0.5f + 0.3f * std::sin(static_cast<float>(frame) * 0.35f); }

// An opaque, textured disc on a transparent ground.
Image keyedSubject(int frame) {
    Image picture(kWidth, kHeight);
    const float cu = subjectU(frame);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float dx = ((x + 0.5f) / kWidth - cu) * kWidth / kHeight;
            const float dy = (y + 0.5f) / kHeight - 0.55f;
            if (std::hypot(dx, dy) < kRadius)
                picture.at(x, y) = {0.3f + 0.5f * ((x / 6 + y / 6) % 2), 0.6f, 0.2f + 0.01f * (x % 50), 1.0f};
        }
    return picture;
}

// Visible pixels well away from the subject where the frame shows it.
int piecesAwayFromSubject(const Image& out, int frame) {
    const float cu = subjectU(frame);
    int count = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const float dx = ((x + 0.5f) / out.width - cu) * out.width / out.height;
            const float dy = (y + 0.5f) / out.height - 0.55f;
            count += std::hypot(dx, dy) > kRadius + 0.08f && out.at(x, y).a > 1.5f / 255.0f;
        }
    return count;
}

class Debris : public EffectTest {
protected:
    // Frames of the moving subject from `first` on; the pieces away from it in the last one.
    int run(EffectInstance& instance, int first, int frames) {
        Image out;
        for (int frame = first; frame < first + frames; ++frame) {
            instance.setTime(frame / kFps);
            out = instance.render(keyedSubject(frame));
        }
        return piecesAwayFromSubject(out, first + frames - 1);
    }

    std::unique_ptr<EffectInstance> keyedInstance(const std::string& material) {
        auto instance = EffectInstance::create(*plugin, kWidth, kHeight);
        if (instance) {
            instance->setOption("Scope", "Person");
            instance->set("Debris", 1.0f);
            instance->setOption("Material", material);
        }
        return instance;
    }
};

TEST_F(Debris, AFastKeyedSubjectShedsPiecesOfEveryMaterial) {
    const std::unique_ptr<EffectInstance> none = keyedInstance("None");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(run(*none, 0, 12), 0) << "without a material nothing leaves the subject";

    for (const char* material : {"Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
                                 "Sparks", "Sand Dust", "Digital"}) {
        SCOPED_TRACE(material);
        const std::unique_ptr<EffectInstance> instance = keyedInstance(material);
        ASSERT_NE(instance, nullptr);
        EXPECT_GT(run(*instance, 0, 12), 10);
    }
}

TEST_F(Debris, PiecesLiveOnWhenTheMaterialOrTheRenderScaleChanges) {
    const std::unique_ptr<EffectInstance> instance = keyedInstance("Solid");
    ASSERT_NE(instance, nullptr);
    ASSERT_GT(run(*instance, 0, 12), 10);
    // From here on hardly a piece can be born: what shows was there before the change.
    instance->set("Debris", 0.0011f);
    instance->setOption("Material", "Sand Dust");
    EXPECT_GT(run(*instance, 12, 1), 10) << "a new material";
    instance->setOption("Render_Scale", "50%");
    EXPECT_GT(run(*instance, 13, 1), 10) << "a new render scale";
}

}  // namespace
}  // namespace fx::e2e
