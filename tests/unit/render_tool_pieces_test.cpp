// The CPU pieces of ffgl-render: progress lines against an injected clock, which frames a
// contact sheet picks, and sequence patterns.
#include "player/sequence_pattern.h"
#include "tools/contact_sheet.h"
#include "tools/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the progress report writes while the clock reads the given seconds, frame by frame.
std::string progressText(bool inPlace, const std::vector<double>& clockAtFrames, bool finished = true) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    size_t tick = 0;
    double now = 0.0;
    {
        fx::tools::Progress progress(out, inPlace, static_cast<int>(clockAtFrames.size()), [&] { return now; });
        for (; tick < clockAtFrames.size(); ++tick) {
            now = clockAtFrames[tick];
            progress.frameDone(static_cast<int>(tick) + 1);
        }
        if (finished) progress.finish("decoding 1.0 s");
    }
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(RenderToolProgress, LogLinesAtMostOnceASecondTerminalLineInPlace) {
    // 6 frames, one every 0.5 s: a log gets a line at 1 s and 2 s, then the closing line.
    const std::vector<double> clock = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0};
    EXPECT_EQ(progressText(false, clock),
              "frame 2/6  2.0 fps  0:02 left\n"
              "frame 4/6  2.0 fps  0:01 left\n"
              "6 frames in 0:03 (2.0 fps): decoding 1.0 s\n");
    // A terminal redraws one line (padded over the longer one before it) and ends it.
    const std::string terminal = progressText(true, {0.5, 1.0, 1.5});
    EXPECT_EQ(terminal, "\rframe 1/3  2.0 fps  0:01 left\rframe 2/3  2.0 fps  0:01 left"
                        "\r3 frames in 0:02 (2.0 fps): decoding 1.0 s\n");
    // A render that fails leaves the line ended, so its error starts a line of its own.
    EXPECT_EQ(progressText(true, {0.5, 1.0, 1.5}, false),
              "\rframe 1/3  2.0 fps  0:01 left\rframe 2/3  2.0 fps  0:01 left\n");
    EXPECT_EQ(fx::tools::Progress::formatDuration(3723.4), "1:02:03");
}

TEST(RenderToolContactSheet, PicksEvenlySpacedFramesFirstAndLastIncluded) {
    struct Case {
        int columns, rows, total;
        std::vector<int> framesInCells;
    };
    const Case cases[] = {
        {3, 2, 10, {0, 2, 4, 5, 7, 9}},
        {2, 2, 4, {0, 1, 2, 3}},
        {2, 2, 3, {0, 2}},  // fewer frames than cells: one full row, no empty cell
        {4, 3, 2, {0, 1}},  // all the frames in one row
        {1, 1, 5, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " of " + std::to_string(c.total));
        const fx::tools::ContactSheet sheet(c.columns, c.rows, c.total, 8, 4);
        EXPECT_EQ(size_t(sheet.columns() * sheet.rows()), c.framesInCells.size()) << "no empty cells";
        std::vector<int> framesInCells;
        for (int frame = 0; frame < c.total; ++frame) {
            if (const std::optional<int> cell = sheet.cellOf(frame)) {
                EXPECT_EQ(*cell, static_cast<int>(framesInCells.size()));
                framesInCells.push_back(frame);
            }
        }
        EXPECT_EQ(framesInCells, c.framesInCells);
    }
    int columns = 0, rows = 0;
    EXPECT_TRUE(fx::tools::ContactSheet::parseGrid("4x3", columns, rows));
    EXPECT_EQ(columns * 10 + rows, 43);
    for (const char* bad : {"4", "4x", "0x3", "4x3x", "65x1", "4*3"})
        EXPECT_FALSE(fx::tools::ContactSheet::parseGrid(bad, columns, rows)) << bad;
}

TEST(RenderToolContactSheet, CellsAverageByAlphaOverACheckerboardInOpaqueGutters) {
    using fx::tools::ContactSheet;
    // Opaque red beside transparent green, twice as wide as a cell: each cell pixel takes one of
    // each, so half red over the checkerboard's dark square (102) and none of the green.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 0};
    fx::player::Image wide(2 * ContactSheet::kMaxCellWidth, 16);
    for (int y = 0; y < wide.height; ++y)
        for (int x = 0; x < wide.width; ++x) std::copy_n(&pixels[(x % 2) * 4], 4, wide.pixel(x, y));
    ContactSheet halved(1, 1, 1, wide.width, wide.height);
    halved.place(0, wide, 0, 0.0);
    const int gap = ContactSheet::kGap;
    const uint8_t* cell = halved.picture().pixel(gap, gap);
    EXPECT_EQ(std::vector<int>(cell, cell + 4), (std::vector<int>{179, 51, 51, 255}));
    const uint8_t* light = halved.picture().pixel(gap + ContactSheet::kCheckerSize, gap);
    EXPECT_EQ(light[1], 77) << "the next checker square is the light one (153)";
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{gap + 5, 1}})
        EXPECT_EQ(std::vector<int>(halved.picture().pixel(x, y), halved.picture().pixel(x, y) + 4),
                  (std::vector<int>{32, 32, 32, 255}))
            << "opaque gutter at " << x << "," << y;
    // Below the cell: the label strip, with light glyph pixels on the gutter grey.
    int lit = 0;
    for (int y = gap + 8; y < gap + 8 + halved.labelHeight(); ++y)
        for (int x = gap; x < gap + 60; ++x) lit += halved.picture().pixel(x, y)[0] > 200;
    EXPECT_GT(lit, 20);
    EXPECT_EQ(ContactSheet::formatTime(61.234), "1:01.23");
}

TEST(RenderToolSequencePattern, ParsesOneFrameNumberAndFormatsPaths) {
    std::string error;
    const auto pattern = fx::player::SequencePattern::parse("out/100%%_%04d.png", error);
    ASSERT_TRUE(pattern) << error;
    EXPECT_EQ(pattern->path(7), "out/100%_0007.png");
    EXPECT_EQ(pattern->path(12345), "out/100%_12345.png");
    EXPECT_EQ(fx::player::SequencePattern::parse("f%d.png", error)->path(3), "f3.png");
    for (const char* bad : {"out.png", "%d%d.png", "%s.png", "%4d.png", "%0d.png", "100%%.png"}) {
        EXPECT_FALSE(fx::player::SequencePattern::parse(bad, error)) << bad;
        EXPECT_NE(error.find("frame"), std::string::npos) << error;
    }
    EXPECT_EQ(pattern->numberOf("100%_0042.png"), 42);
    EXPECT_EQ(pattern->numberOf("100%_12345.png"), 12345);
    for (const char* other : {"100%_042.png", "100%_00042.png", "100%_00x2.png", "0042.png", "100%_0042.jpg"})
        EXPECT_FALSE(pattern->numberOf(other)) << other;
    EXPECT_TRUE(fx::player::SequencePattern::looksLikePattern("a/%03d.png"));
    EXPECT_FALSE(fx::player::SequencePattern::looksLikePattern("100%%.png"));
}

}  // namespace
