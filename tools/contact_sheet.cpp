#include "tools/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fx::tools {

bool ContactSheet::parseGrid(const std::string& text, int& columns, int& rows) {
    char x = 0, rest = 0;
    return std::sscanf(text.c_str(), "%d%c%d%c", &columns, &x, &rows, &rest) == 3 && x == 'x' && columns >= 1 &&
           rows >= 1 && columns <= 64 && rows <= 64;
}

ContactSheet::ContactSheet(int columns, int rows, int totalFrames, int frameWidth, int frameHeight)
    : columns_(columns), rows_(rows), total_(totalFrames), cellWidth_(std::min(frameWidth, kMaxCellWidth)),
      cellHeight_(std::max(1, static_cast<int>(std::lround(double(frameHeight) * cellWidth_ / frameWidth)))),
      sheet_(columns * cellWidth_ + (columns - 1) * kGap, rows * cellHeight_ + (rows - 1) * kGap) {}

std::optional<int> ContactSheet::cellOf(int frame) const {
    const int cells = columns_ * rows_;
    if (total_ <= cells) return frame < total_ ? std::optional<int>(frame) : std::nullopt;
    if (cells == 1) return frame == 0 ? std::optional<int>(0) : std::nullopt;
    // Cell k shows frame round(k * (total - 1) / (cells - 1)); find the k that maps here.
    const int cell = static_cast<int>(std::lround(double(frame) * (cells - 1) / (total_ - 1)));
    if (std::lround(double(cell) * (total_ - 1) / (cells - 1)) != frame) return std::nullopt;
    return cell;
}

// Each cell pixel averages the frame's pixels under it, weighted by alpha so transparent
// colours do not bleed into the edges of what is opaque.
void ContactSheet::place(int cell, const player::Image& straight) {
    const int left = (cell % columns_) * (cellWidth_ + kGap), top = (cell / columns_) * (cellHeight_ + kGap);
    for (int y = 0; y < cellHeight_; ++y) {
        const int y0 = y * straight.height / cellHeight_;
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
            uint8_t* out = sheet_.pixel(left + x, top + y);
            const double count = double(x1 - x0) * (y1 - y0);
            for (int c = 0; c < 3; ++c) out[c] = sum[3] > 0 ? uint8_t(std::lround(sum[c] / sum[3])) : 0;
            out[3] = uint8_t(std::lround(sum[3] / count));
        }
    }
}

}  // namespace fx::tools
