// A contact sheet: evenly spaced frames of a render as one grid picture, first frame top left,
// last frame bottom right, each scaled down to a cell with a transparent gap between cells.
#pragma once

#include "player/image_io.h"

#include <optional>
#include <string>

namespace fx::tools {

class ContactSheet {
public:
    // "COLSxROWS", each 1 to 64.
    static bool parseGrid(const std::string& text, int& columns, int& rows);

    ContactSheet(int columns, int rows, int totalFrames, int frameWidth, int frameHeight);

    // The cell frame `frame` goes into, if any. With fewer frames than cells, the last cells stay empty.
    std::optional<int> cellOf(int frame) const;
    void place(int cell, const player::Image& straight);
    const player::Image& picture() const { return sheet_; }

    static constexpr int kGap = 4;
    // Cells are at most this wide, so a sheet of a long HD render stays a reviewable size.
    static constexpr int kMaxCellWidth = 320;

private:
    int columns_, rows_, total_;
    int cellWidth_, cellHeight_;
    player::Image sheet_;
};

}  // namespace fx::tools
