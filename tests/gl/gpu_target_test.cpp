/*
 * These tests run RenderTarget, PingPongPair, MultiOutputFramebuffer and TargetPool against a live
 * context. Target tests check the internal format, filtering and wrapping of each format. They
 * also check that create, clear and release leave the caller's draw and read bindings, viewport,
 * clear colour and 2D texture binding as found. Other checks cover that create and ensure delete
 * names they replace, that refused sizes leave an empty target, and that moves and destructors
 * hand over or delete names unless a DroppedNames scope is open. Multi-output tests attach lists
 * of targets and check which ones a clear reaches. Pool tests show slots sharing one target per
 * size and context, and a resize moving only the asking slot.
 */
#include "gpu_gl_fixture.h"

#include <memory>
#include <vector>

#include "ffgl/ex/context_objects.h"
#include "framework/gpu/target_pool.h"

namespace fx::gputest {
namespace {

using RenderTargetTest = GpuTest;

GLint textureParameter(GLuint texture, GLenum name) {
    // The scoped binding is undone on return. The later check that GL_TEXTURE_BINDING_2D is 0
    // depends on that.
    ffglex::Scoped2DTextureBinding binding(texture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint internalFormat(GLuint texture) {
    ffglex::Scoped2DTextureBinding binding(texture);
    GLint value = 0;
    // This reads the format actually allocated for level 0, not the enum requested.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
    return value;
}

TEST_F(RenderTargetTest, EveryFormatCreatesAndClearsWithoutDisturbingTheHost) {
    struct FormatCase {
        TargetFormat format;
        GLint internal;
        float tolerance;
    };
    // RGBA32F gets zero tolerance because 0.25, 0.5 and 0.75 are exact in binary floating point.
    // RGBA16F and RGBA8 get one step of their own precision.
    const FormatCase cases[] = {
        {TargetFormat::RGBA8, GL_RGBA8, 1.0f / 255.0f},
        {TargetFormat::RGBA16F, GL_RGBA16F, 1e-3f},
        {TargetFormat::RGBA32F, GL_RGBA32F, 0.0f},
    };
    // A stand-in host: separate draw and read framebuffers, its own viewport and clear colour.
    RenderTarget hostDraw, hostRead;
    ASSERT_TRUE(hostDraw.create(8, 8, TargetFormat::RGBA8));
    ASSERT_TRUE(hostRead.create(8, 8, TargetFormat::RGBA8));
    // Distinct draw and read framebuffers let the checks below notice a target op that rebinds
    // only one of the two, or binds both together.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hostDraw.framebuffer());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, hostRead.framebuffer());
    glViewport(1, 2, 5, 6);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);

    for (const FormatCase& c : cases) {
        // The trace shows the numeric GL enum of the case's internal format.
        SCOPED_TRACE(c.internal);
        RenderTarget target;
        ASSERT_TRUE(target.create(3, 2, c.format));
        EXPECT_TRUE(target.exists());
        EXPECT_EQ(target.width(), 3);
        EXPECT_EQ(target.height(), 2);
        EXPECT_EQ(target.format(), c.format);
        EXPECT_EQ(internalFormat(target.texture()), c.internal);
        EXPECT_EQ(textureParameter(target.texture(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(target.texture(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(target.texture(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(textureParameter(target.texture(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);

        target.clear(0.25f, 0.5f, 0.75f, 1.0f);
        expectPixel(target, 0, 0, {0.25f, 0.5f, 0.75f, 1.0f}, c.tolerance);
        expectPixel(target, 2, 1, {0.25f, 0.5f, 0.75f, 1.0f}, c.tolerance);

        // These checks show that create, clear and the pixel reads each restored the host's state.
        EXPECT_EQ(glInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(hostDraw.framebuffer()));
        EXPECT_EQ(glInteger(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(hostRead.framebuffer()));
        EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), 0);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 5, 6}));
        GLfloat clearColour[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        // Only blue is compared: 0.3 is unique among the host clear values and differs from the
        // target's 0.75.
        EXPECT_FLOAT_EQ(clearColour[2], 0.3f);

        // The names are kept so glIs* can confirm after release that both were deleted.
        const GLuint framebuffer = target.framebuffer(), texture = target.texture();
        target.release();
        EXPECT_FALSE(target.exists());
        EXPECT_FALSE(glIsFramebuffer(framebuffer));
        EXPECT_FALSE(glIsTexture(texture));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The host framebuffers are unbound before they are released.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    hostDraw.release();
    hostRead.release();
}

TEST_F(RenderTargetTest, CreateOnAnExistingTargetRemakesIt) {
    RenderTarget target;
    ASSERT_TRUE(target.create(4, 4, TargetFormat::RGBA8));
    const GLuint texture = target.texture();
    // A second create discards the first texture, size and format and builds new ones in place.
    ASSERT_TRUE(target.create(8, 8, TargetFormat::RGBA32F));
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(target.width(), 8);
    EXPECT_EQ(internalFormat(target.texture()), GL_RGBA32F);
    target.release();
    target.release();  // twice is harmless
}

// Move-only owners: a move hands the names over, the destructor deletes them, and under
// DroppedNames (an owner destroyed away from its context) it forgets them without a GL call.
TEST_F(RenderTargetTest, TargetsAndFramebuffersOwnTheirNames) {
    // The names are recorded outside the block so deletion can be tested once the owners'
    // destructors have run.
    GLuint texture = 0, framebuffer = 0, outputs = 0;
    {
        RenderTarget made;
        ASSERT_TRUE(made.create(2, 2, TargetFormat::RGBA8));
        texture = made.texture();
        RenderTarget moved(std::move(made));
        EXPECT_FALSE(made.exists());
        EXPECT_EQ(moved.texture(), texture);
        RenderTarget assigned;
        ASSERT_TRUE(assigned.create(1, 1, TargetFormat::RGBA8));
        const GLuint overwritten = assigned.texture();
        // Move assignment deletes the names the destination already held before taking the
        // source's.
        assigned = std::move(moved);
        EXPECT_FALSE(glIsTexture(overwritten));
        EXPECT_EQ(assigned.texture(), texture);
        framebuffer = assigned.framebuffer();
        MultiOutputFramebuffer multi;
        ASSERT_TRUE(multi.create());
        outputs = multi.framebuffer();
        MultiOutputFramebuffer movedMulti(std::move(multi));
        EXPECT_FALSE(multi.exists());
        EXPECT_EQ(movedMulti.framebuffer(), outputs);
    }
    // At scope end only `assigned` and `movedMulti` still own names. Their destructors delete
    // them; the moved-from owners hold nothing to delete.
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsFramebuffer(outputs));

    auto dropped = std::make_unique<RenderTarget>();
    ASSERT_TRUE(dropped->create(2, 2, TargetFormat::RGBA8));
    texture = dropped->texture();
    {
        // While this object lives, the destroyed target forgets its texture instead of deleting
        // it. The test then deletes the texture itself.
        const ffglex::DroppedNames droppedNames;
        dropped.reset();
    }
    EXPECT_TRUE(glIsTexture(texture)) << "a dropped target deleted its texture";
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ensure keeps the target only when both size and format match. A change in either one remakes the
// target and deletes the old texture.
TEST_F(RenderTargetTest, EnsureKeepsAMatchingTargetAndRemakesAnyOther) {
    RenderTarget target;
    ASSERT_TRUE(target.ensure(4, 2, TargetFormat::RGBA8));
    target.clear(1, 0, 0, 1);
    const GLuint kept = target.texture();
    ASSERT_TRUE(target.ensure(4, 2, TargetFormat::RGBA8));
    EXPECT_EQ(target.texture(), kept);
    expectPixel(target, 3, 1, {1, 0, 0, 1});  // content survives too

    ASSERT_TRUE(target.ensure(4, 3, TargetFormat::RGBA8));
    EXPECT_FALSE(glIsTexture(kept));
    EXPECT_TRUE(target.hasSize(4, 3));
    ASSERT_TRUE(target.ensure(4, 3, TargetFormat::RGBA32F));
    EXPECT_EQ(target.format(), TargetFormat::RGBA32F);
    EXPECT_EQ(internalFormat(target.texture()), GL_RGBA32F);

    // A zero width fails, and the existing 4x3 target is released rather than kept.
    EXPECT_FALSE(target.ensure(0, 3, TargetFormat::RGBA32F));
    EXPECT_FALSE(target.exists());
    EXPECT_FALSE(target.hasSize(0, 0)) << "a released target has no size to match";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderTargetTest, ImpossibleSizesFailAndLeaveNothing) {
    // One more than GL_MAX_TEXTURE_SIZE is beyond what the driver can allocate.
    const GLint tooWide = glInteger(GL_MAX_TEXTURE_SIZE) + 1;
    const int sizes[][2] = {{0, 0}, {0, 4}, {4, -1}, {tooWide, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        RenderTarget target;
        EXPECT_FALSE(target.create(size[0], size[1], TargetFormat::RGBA8));
        EXPECT_FALSE(target.exists());
        EXPECT_EQ(target.framebuffer(), 0u);
        EXPECT_EQ(target.texture(), 0u);
        EXPECT_EQ(target.width(), 0);
        EXPECT_EQ(target.height(), 0);
        EXPECT_EQ(glInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0);
        // The refused sizes may raise GL errors. glGetError reports one flag per call, so it is
        // called until the queue is empty.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

// Writing goes to other(), and flip() makes that written member current(). The first target is
// then the one next in line to be written.
TEST_F(RenderTargetTest, PingPongPairWritesTheOtherMemberAndFlips) {
    PingPongPair pair;
    ASSERT_TRUE(pair.create(2, 2, TargetFormat::RGBA16F));
    ASSERT_TRUE(pair.exists());
    RenderTarget& first = pair.current();
    EXPECT_NE(&first, &pair.other());
    pair.other().clear(1, 0, 0, 1);
    pair.flip();
    EXPECT_EQ(&pair.other(), &first);
    expectPixel(pair.current(), 0, 0, {1, 0, 0, 1});

    ASSERT_TRUE(pair.create(4, 1, TargetFormat::RGBA8));  // re-made at a new size, index kept
    EXPECT_EQ(&pair.other(), &first);
    EXPECT_EQ(pair.current().width(), 4);
    // A failed create releases both members rather than leaving the previous size in place.
    EXPECT_FALSE(pair.create(0, 0, TargetFormat::RGBA8));
    EXPECT_FALSE(pair.current().exists());
    EXPECT_FALSE(pair.other().exists());
    pair.release();
}

TEST_F(RenderTargetTest, MultiOutputFramebufferDrawsIntoTheTargetsItWasLastGiven) {
    RenderTarget first, second, third, larger, missing;
    ASSERT_TRUE(first.create(3, 2, TargetFormat::RGBA16F));
    ASSERT_TRUE(second.create(3, 2, TargetFormat::RGBA16F));
    ASSERT_TRUE(third.create(3, 2, TargetFormat::RGBA8));
    ASSERT_TRUE(larger.create(4, 2, TargetFormat::RGBA16F));
    MultiOutputFramebuffer outputs;
    // attach before create fails, and the second create replaces the first framebuffer.
    EXPECT_FALSE(outputs.attach({first, second})) << "nothing to attach to before create";
    ASSERT_TRUE(outputs.create());
    ASSERT_TRUE(outputs.create()) << "made anew";

    // glClear writes every draw buffer the framebuffer has enabled, so the pixel checks show which
    // targets attach connected. The clear colour goes back to zero afterwards.
    const auto clearThrough = [&](float level) {
        ffglex::ScopedFBOBinding binding(outputs.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
        glClearColor(level, level, level, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    };
    ASSERT_TRUE(outputs.attach({first, second}));
    EXPECT_EQ(outputs.width(), 3);
    EXPECT_EQ(outputs.height(), 2);
    clearThrough(0.5f);
    expectPixel(first, 2, 1, {0.5f, 0.5f, 0.5f, 1.0f});
    expectPixel(second, 2, 1, {0.5f, 0.5f, 0.5f, 1.0f});

    // Swapped, as a ping-pong pair's members are from frame to frame.
    ASSERT_TRUE(outputs.attach({second, first}));
    // `second` is zeroed first, so 0.25 can only come from the clear through the swapped
    // attachment.
    second.clear(0, 0, 0, 0);
    clearThrough(0.25f);
    expectPixel(second, 0, 0, {0.25f, 0.25f, 0.25f, 1.0f});

    // Three of two formats; then two again, and the third is no longer drawn.
    ASSERT_TRUE(outputs.attach({first, second, third}));
    clearThrough(0.75f);
    expectPixel(third, 1, 1, {0.75f, 0.75f, 0.75f, 1.0f});
    ASSERT_TRUE(outputs.attach({first, second}));
    clearThrough(0.5f);
    expectPixel(second, 1, 1, {0.5f, 0.5f, 0.5f, 1.0f});
    // `third` still holding 0.75 shows that re-attaching two targets stopped drawing into it.
    expectPixel(third, 1, 1, {0.75f, 0.75f, 0.75f, 1.0f});

    // Refused: one target, too many, targets of two sizes, or one that does not exist; nothing
    // stays attached.
    EXPECT_FALSE(outputs.attach({first}));
    // Five targets are refused where three were accepted.
    EXPECT_FALSE(outputs.attach({first, second, third, first, second}));
    EXPECT_FALSE(outputs.attach({first, larger}));
    EXPECT_FALSE(outputs.attach({missing, second}));
    // Width 0 after the refused attaches shows the framebuffer is left with no size.
    EXPECT_EQ(outputs.width(), 0);
    {
        ffglex::ScopedFBOBinding binding(outputs.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
        // Each of the four colour attachment points reports no object after the refusals.
        for (const GLenum attachment :
             {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3}) {
            GLint type = -1;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                  &type);
            EXPECT_EQ(type, GL_NONE);
        }
    }

    const GLuint framebuffer = outputs.framebuffer();
    outputs.release();
    EXPECT_FALSE(outputs.exists());
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (RenderTarget* target : {&first, &second, &third, &larger}) target->release();
}

using TargetPoolTest = GpuTest;

// The pool keys entries by size per context, and the default format is RGBA8.
TEST_F(TargetPoolTest, SameSizeSharesANewSizeMovesOnlyTheAskingSlot) {
    TargetPool pool;
    PooledTarget a, b;
    ASSERT_TRUE(pool.acquire(a, 8, 4));
    ASSERT_TRUE(pool.acquire(b, 8, 4));
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(a.target(), b.target());
    EXPECT_EQ(a.target()->format(), TargetFormat::RGBA8);
    RenderTarget* shared = a.target();
    const GLuint sharedTexture = shared->texture();

    ASSERT_TRUE(pool.acquire(a, 8, 4));  // already held: nothing changes
    EXPECT_EQ(pool.size(), 1u);

    // `b` moves to a new 6x6 entry. `a` alone keeps the 8x4 entry and its texture stays alive.
    ASSERT_TRUE(pool.acquire(b, 6, 6));
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_EQ(a.target(), shared);
    EXPECT_EQ(b.target()->width(), 6);
    EXPECT_TRUE(glIsTexture(sharedTexture));

    pool.release(a);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(pool.size(), 1u);
    // `a` was the last holder of the 8x4 entry, so releasing it deletes the entry's texture.
    EXPECT_FALSE(glIsTexture(sharedTexture));
    pool.release(a);  // empty slot: nothing happens
    pool.release(b);
    EXPECT_EQ(pool.size(), 0u);
}

// A slot hands its entry back when destroyed; the entries of a context that is gone are dropped
// without a GL call, and so are the slots that held them.
TEST_F(TargetPoolTest, SlotsHandBackWhenDestroyedAndAGoneContextsEntriesAreDropped) {
    TargetPool pool;
    {
        PooledTarget slot;
        ASSERT_TRUE(pool.acquire(slot, 4, 4));
        // The moved-to slot now holds the entry. Its destructor at scope end returns the entry and
        // brings the pool back to 0.
        PooledTarget moved(std::move(slot));
        EXPECT_TRUE(slot.empty());
        EXPECT_EQ(pool.size(), 1u);
    }
    EXPECT_EQ(pool.size(), 0u);

    auto held = std::make_unique<PooledTarget>();
    ASSERT_TRUE(pool.acquire(*held, 4, 4));
    GLuint texture = held->target()->texture();
    // forget removes the current context's entries without deleting their textures.
    pool.forget(ffglex::ContextTable::Shared().Current());
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_TRUE(glIsTexture(texture)) << "a forgotten entry deleted its texture";
    {
        // The slot still points at a forgotten entry. It is destroyed with DroppedNames active,
        // and the texture is then deleted by hand.
        const ffglex::DroppedNames dropped;
        held.reset();
    }
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TargetPoolTest, TargetThatCannotBeMadeLeavesTheSlotEmpty) {
    TargetPool pool;
    PooledTarget slot;
    ASSERT_TRUE(pool.acquire(slot, 4, 4));
    // A failed acquire also gives back the 4x4 entry the slot held, so the pool is empty.
    EXPECT_FALSE(pool.acquire(slot, 0, 4));
    EXPECT_TRUE(slot.empty());
    EXPECT_EQ(slot.target(), nullptr);
    EXPECT_EQ(pool.size(), 0u);
}

TEST_F(TargetPoolTest, ContextsNeverShareATarget) {
    TargetPool pool;
    PooledTarget onFirst, onSecond;
    ASSERT_TRUE(pool.acquire(onFirst, 4, 4));
    auto second = makeContext();
    ASSERT_NE(second, nullptr);
    // This runs on the newly made context, so the pool makes a separate 4x4 entry rather than
    // sharing `onFirst`'s.
    ASSERT_TRUE(pool.acquire(onSecond, 4, 4));
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_NE(onFirst.target(), onSecond.target());
    pool.release(onSecond);
    // `onFirst`'s texture belongs to the fixture's context, so that context is made current before
    // checking and releasing it.
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_TRUE(glIsTexture(onFirst.target()->texture()));
    pool.release(onFirst);
    EXPECT_EQ(pool.size(), 0u);
}

}  // namespace
}  // namespace fx::gputest
