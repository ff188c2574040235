// Memory images: which blocks of the controller make up the low and the high memory and in which
// order they travel, how an image maps onto blocks, the progress figures of a transfer, and the
// .mpl / .mph files, which hold the image's bytes exactly as read, in block order, with nothing
// around them. Pure functions except the two file routines at the end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace visor {

constexpr std::size_t LOW_IMAGE_SIZE = 704;    // blocks 0..43 of the main space
constexpr std::size_t HIGH_IMAGE_SIZE = 5648;  // blocks 159..255 of the main space, then the second space
constexpr int BLOCK_SIZE = 16;
constexpr int FIRST_HIGH_BLOCK = 159;
constexpr int WRITE_TRIES =
    3;  // a low block or a block of the high memory's first space is written up to three times

using ImageBytes = std::vector<std::uint8_t>;
using BlockBytes = std::array<std::uint8_t, BLOCK_SIZE>;

// One block of a region in transfer order.
struct ImageBlock {
    int block;             // the frame's block number
    int readCommand;       // 11 for the main space, 27 for the second space
    int writeCommand;      // 10 for the main space, 26 for the second space
    int writeTries;        // exchanges allowed for a write
    std::size_t position;  // where its 16 bytes sit in the image
    bool operator==(const ImageBlock&) const = default;
};

// The blocks of the low (low = true) or high memory, in the order they are read and written.
const std::vector<ImageBlock>& RegionBlocks(bool low);
std::size_t RegionSize(bool low);

// The 16 bytes of the block at `position`; bytes beyond the image's end are 0.
BlockBytes BlockOf(const ImageBytes& image, std::size_t position);

// Progress after a block: the gauge's maximum and value, and the percentage text ("%" alone while
// the figure rounds to 0). `step` is the block number for the low memory, the count of blocks done
// for the high memory.
int GaugeMaximum(bool low);
std::string ProgressText(bool low, int step);

// The dialogs' preset name and filter for the region's file type.
std::string ImageFileName(bool low);    // ".mpl", ".mph"
std::string ImageFileFilter(bool low);  // "Memoria baja *.mpl|*.mpl", "Memoria alta *.mph|*.mph"

// What reading a restore file gave: its bytes, or the system's error number and text.
struct ImageFileRead {
    bool ok = false;
    ImageBytes bytes;
    int errorNumber = 0;
    std::string errorText;
};
// Reads the whole regular file at `path`; anything else (a directory, a named pipe, a device) is
// refused without being read.
ImageFileRead ReadImageFile(const std::string& path);

}  // namespace visor
