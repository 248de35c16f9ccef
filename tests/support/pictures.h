// Pictures between the CPU models and the host side: the models take premultiplied floats with
// row 0 at the bottom, the player RGBA8 images with the top row first.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "player/host_gl.h"
#include "player/image_io.h"
#include "reference/poster_model.h"

namespace fx::support {

inline player::Image toHostImage(const reference::Image& picture) {
    player::Image image(picture.width, picture.height);
    image.rgba = player::flippedRows(reference::toRGBA8(picture), picture.width, picture.height);
    return image;
}

inline reference::Image toModelImage(const player::Image& image) {
    const std::vector<uint8_t> bottomUp = player::flippedRows(image.rgba, image.width, image.height);
    return reference::fromRGBA8(bottomUp.data(), image.width, image.height);
}

// The picture as a host's RGBA8 input texture, allocated at least allocatedWidth x allocatedHeight
// (the picture in its lower left).
inline std::unique_ptr<player::HostTexture> upload(const reference::Image& picture, int allocatedWidth = 0,
                                                   int allocatedHeight = 0) {
    return player::HostTexture::upload(toHostImage(picture), allocatedWidth, allocatedHeight);
}

// Fails the test with the worst channel difference, where it is and both colours there.
inline void expectImagesNear(const reference::Image& actual, const reference::Image& expected, float tolerance,
                             const std::string& what) {
    const reference::ImageDifference difference = reference::compareImages(actual, expected);
    std::ostringstream detail;
    detail << difference;
    if (difference.x >= 0) {
        const reference::RGBA& a = actual.at(difference.x, difference.y);
        const reference::RGBA& e = expected.at(difference.x, difference.y);
        detail << ": got (" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << "), expected (" << e.r << ", "
               << e.g << ", " << e.b << ", " << e.a << ")";
    }
    // Channels are whole 8-bit steps: a difference of exactly `tolerance` steps may come out an ulp
    // above it in float.
    EXPECT_LE(difference.worst, tolerance + 1e-6f) << what << ": " << detail.str();
}

}  // namespace fx::support
