// A contact sheet: evenly spaced frames of a render as one opaque grid picture, first frame top
// left, last frame bottom right, each scaled down to a cell over a checkerboard (so what is
// transparent shows as such in any viewer) with its frame number and time in a strip below.
#pragma once

#include "player/image_io.h"

#include <optional>
#include <string>

namespace fx::tools {

class ContactSheet {
public:
    // "COLSxROWS", each 1 to 64.
    static bool parseGrid(const std::string& text, int& columns, int& rows);

    // With fewer frames than cells the grid shrinks so that no cell stays empty: one row of all
    // the frames when they fit in a row, else as many full rows as the frames fill.
    ContactSheet(int columns, int rows, int totalFrames, int frameWidth, int frameHeight);

    // The cell frame `frame` goes into, if any.
    std::optional<int> cellOf(int frame) const;
    // `frame` counts from 0 (labelled from 1, as a sequence output names it); `seconds` is its time.
    void place(int cell, const player::Image& straight, int frame, double seconds);
    const player::Image& picture() const { return sheet_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    static constexpr int kGap = 4;
    // Cells are at most this wide, so a sheet of a long HD render stays a reviewable size.
    static constexpr int kMaxCellWidth = 320;
    static constexpr int kCheckerSize = 8;
    static constexpr uint8_t kGutterGrey = 32;

    // "0:01.50", the time a cell's label shows.
    static std::string formatTime(double seconds);
    // Height of the label strip under each cell.
    int labelHeight() const { return 7 * labelScale_; }

private:
    void drawLabel(int left, int top, const std::string& text);

    int columns_, rows_, total_;
    int cellWidth_, cellHeight_;
    int labelScale_;
    player::Image sheet_;
};

}  // namespace fx::tools
