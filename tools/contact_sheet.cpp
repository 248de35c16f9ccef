/*
 * Builds a contact sheet picture. The constructor fixes the grid, cell size and label scale and
 * paints the whole sheet gutter grey. For each frame the caller asks cellOf, and hands each frame
 * that has a cell to place, which box-filters it into the cell over a checkerboard and writes its
 * number and time beneath in a 3x5 pixel font.
 */
#include "tools/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fx::tools {
namespace {

// 3 x 5 glyphs, one row of three bits a line, top first.
struct Glyph {
    char character;
    // Bit 4 is the left column and bit 1 the right, as drawLabel tests with 4 >> column.
    uint8_t rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {':', {0, 2, 0, 2, 0}}, {'.', {0, 0, 0, 0, 2}},
};

void fill(player::Image& image, int left, int top, int width, int height, uint8_t grey) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = p[1] = p[2] = grey;
            p[3] = 255;
        }
}

}  // namespace

bool ContactSheet::parseGrid(const std::string& text, int& columns, int& rows) {
    // The trailing %c catches anything after the rows, so only an exact match returns 3: "4x3"
    // passes, "4x3px" and "4X3" do not.
    char x = 0, rest = 0;
    return std::sscanf(text.c_str(), "%d%c%d%c", &columns, &x, &rows, &rest) == 3 && x == 'x' && columns >= 1 &&
           rows >= 1 && columns <= 64 && rows <= 64;
}

// Members are set in declaration order, which rows_ (reading columns_) and sheet_ (reading
// labelScale_) rely on. With 4x3 asked and 5 frames, the grid is 4 by max(1, min(3, 5 / 4)) = 1. A
// 1920x1080 frame gives 320x180 cells with 14-high labels, so the sheet is 1300 by 202.
ContactSheet::ContactSheet(int columns, int rows, int totalFrames, int frameWidth, int frameHeight)
    : columns_(std::min(columns, totalFrames)),
      rows_(std::max(1, std::min(rows, totalFrames / columns_))),
      total_(totalFrames),
      cellWidth_(std::min(frameWidth, kMaxCellWidth)),
      cellHeight_(std::max(1, static_cast<int>(std::lround(double(frameHeight) * cellWidth_ / frameWidth)))),
      labelScale_(cellWidth_ >= 160 ? 2 : 1),
      sheet_(columns_ * cellWidth_ + (columns_ + 1) * kGap, rows_ * (cellHeight_ + labelHeight()) + (rows_ + 1) * kGap) {
    fill(sheet_, 0, 0, sheet_.width, sheet_.height, kGutterGrey);
}

std::optional<int> ContactSheet::cellOf(int frame) const {
    const int cells = columns_ * rows_;
    if (total_ <= cells) return frame < total_ ? std::optional<int>(frame) : std::nullopt;
    // Keeps the division by cells - 1 below from dividing by zero.
    if (cells == 1) return frame == 0 ? std::optional<int>(0) : std::nullopt;
    // Cell k shows frame round(k * (total - 1) / (cells - 1)); find the k that maps here.
    const int cell = static_cast<int>(std::lround(double(frame) * (cells - 1) / (total_ - 1)));
    if (std::lround(double(cell) * (total_ - 1) / (cells - 1)) != frame) return std::nullopt;
    return cell;
}

std::string ContactSheet::formatTime(double seconds) {
    // 90.5 s gives 9050 hundredths, "1:30.50"; minutes never wrap into hours, and negative times
    // show as 0:00.00.
    const long hundredths = std::lround(std::max(0.0, seconds) * 100.0);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

void ContactSheet::drawLabel(int left, int top, const std::string& text) {
    const int scale = labelScale_;
    int x = left + scale;
    for (const char c : text) {
        const Glyph* glyph = std::find_if(std::begin(kGlyphs), std::end(kGlyphs), [c](const Glyph& g) { return g.character == c; });
        if (glyph != std::end(kGlyphs))
            for (int row = 0; row < 5; ++row)
                for (int column = 0; column < 3; ++column)
                    if (glyph->rows[row] & (4 >> column))
                        fill(sheet_, x + column * scale, top + (row + 1) * scale, scale, scale, 230);
        // Each character takes three glyph columns and one of space. Characters with no glyph,
        // such as the label's spaces, leave a blank step. Drawing stops before a glyph would cross
        // the cell's right edge.
        x += 4 * scale;
        if (x + 3 * scale > left + cellWidth_) break;
    }
}

// Each cell pixel averages the frame's pixels under it, weighted by alpha so transparent
// colours do not bleed into the edges of what is opaque, and lies over the checkerboard.
void ContactSheet::place(int cell, const player::Image& straight, int frame, double seconds) {
    const int left = kGap + (cell % columns_) * (cellWidth_ + kGap);
    const int top = kGap + (cell / columns_) * (cellHeight_ + labelHeight() + kGap);
    for (int y = 0; y < cellHeight_; ++y) {
        const int y0 = y * straight.height / cellHeight_;
        // At least one source row per cell row; with 1080 rows into 180, cell row 0 averages
        // source rows 0 to 5.
        const int y1 = std::max(y0 + 1, (y + 1) * straight.height / cellHeight_);
        for (int x = 0; x < cellWidth_; ++x) {
            const int x0 = x * straight.width / cellWidth_;
            const int x1 = std::max(x0 + 1, (x + 1) * straight.width / cellWidth_);
            double sum[4] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* p = straight.pixel(sx, sy);
                    for (int c = 0; c < 3; ++c) sum[c] += double(p[c]) * p[3];
                    sum[3] += p[3];
                }
            // Mean alpha of the box, 0 to 1, used to lay the colour over the checker; a fully
            // transparent box shows only the checker.
            const double coverage = sum[3] / (255.0 * (x1 - x0) * (y1 - y0));
            const double checker = ((x / kCheckerSize + y / kCheckerSize) % 2) ? 153.0 : 102.0;
            uint8_t* out = sheet_.pixel(left + x, top + y);
            for (int c = 0; c < 3; ++c) {
                const double colour = sum[3] > 0 ? sum[c] / sum[3] : 0.0;
                out[c] = uint8_t(std::lround(colour * coverage + checker * (1.0 - coverage)));
            }
            out[3] = 255;
        }
    }
    // Labels count from 1: frame 45 at 1.5 s reads "46  0:01.50".
    drawLabel(left, top + cellHeight_, std::to_string(frame + 1) + "  " + formatTime(seconds));
}

}  // namespace fx::tools
