// PNG files and the straight/premultiplied conversions around them.
#include "player/image_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace fx::player;

namespace {

// Fixed names in the system temporary directory, so each run overwrites the files of the run
// before.
std::string tempFile(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

TEST(PlayerImage, PngRoundTripKeepsEveryByteAndTheRowOrder) {
    Image image(3, 2);
    // Bytes 0, 11, 22 … 253 over the 24 bytes of a 3 by 2 picture. No two bytes are equal, so a
    // swapped row or channel changes the comparison.
    for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<uint8_t>(i * 11);
    std::string error;
    const std::string path = tempFile("player_image_test_roundtrip.png");
    ASSERT_TRUE(writePng(path, image, error)) << error;
    Image back;
    ASSERT_TRUE(readPng(path, back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);
}

TEST(PlayerImage, ReadingSomethingElseFailsWithItsName) {
    const std::string path = tempFile("player_image_test_not_png.png");
    // The file carries the .png name but holds text, so the read has to fail on the content. The
    // message must still name the path.
    std::ofstream(path) << "not a png";
    Image image;
    std::string error;
    EXPECT_FALSE(readPng(path, image, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // The same error string is reused. The expected text joins the missing path with the system's
    // wording for a file that does not exist.
    EXPECT_FALSE(readPng(tempFile("player_image_test_missing.png"), image, error));
    EXPECT_NE(error.find("cannot read '" + tempFile("player_image_test_missing.png") + "': No such file or directory"),
              std::string::npos)
        << error;
}

TEST(PlayerImage, PremultiplyAndBackRoundToNearest) {
    struct Case {
        uint8_t straight, alpha, premultiplied, straightAgain;
    };
    // Worked case: 200 at alpha 128 premultiplies to 200·128/255 = 100.4, so 100. Back,
    // 100·255/128 = 199.2, so 199: one step lost. For 1 at 128 the round trip gives 2. At alpha 0
    // every colour becomes 0 and stays 0.
    const Case cases[] = {
        {255, 255, 255, 255}, {200, 128, 100, 199}, {255, 128, 128, 255}, {1, 128, 1, 2},
        {77, 0, 0, 0},        {0, 64, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.straight) << " at alpha " << int(c.alpha));
        Image image(1, 1);
        image.rgba = {c.straight, c.straight, c.straight, c.alpha};
        premultiply(image);
        EXPECT_EQ(image.rgba[0], c.premultiplied);
        unpremultiply(image);
        EXPECT_EQ(image.rgba[2], c.straightAgain);
        EXPECT_EQ(image.rgba[3], c.alpha);
    }
}

TEST(PlayerImage, UnpremultiplyClampsColourAboveAlpha) {
    Image image(1, 1);
    // A colour above its alpha cannot come from a premultiply. 200·255/100 = 510 and 100·255/100 =
    // 255 both clamp to 255. 50·255/100 = 127.5 rounds to 128. Alpha is kept.
    image.rgba = {200, 100, 50, 100};
    unpremultiply(image);
    EXPECT_EQ(image.rgba, (std::vector<uint8_t>{255, 255, 128, 100}));
}

}  // namespace
