// The region tables are built once; the file is read by the platform's stored-file helper, which
// refuses a special file before anything could block on it.
#include "files/image_files.h"

#include <utility>

#include "link/link_records.h"
#include "platform/stored_files.h"
#include "platform/system_text.h"

namespace visor {

namespace {

constexpr int LOW_BLOCKS = 44;
constexpr int SECOND_SPACE_BLOCKS = 256;

std::vector<ImageBlock> BuildRegion(bool low) {
    std::vector<ImageBlock> blocks;
    std::size_t position = 0;
    const auto add = [&](int block, int read, int write, int tries) {
        blocks.push_back({block, read, write, tries, position});
        position += BLOCK_SIZE;
    };
    if (low) {
        for (int b = 0; b < LOW_BLOCKS; ++b) add(b, CMD_READ_BLOCK, CMD_WRITE_BLOCK, WRITE_TRIES);
        return blocks;
    }
    for (int b = FIRST_HIGH_BLOCK; b <= 255; ++b) add(b, CMD_READ_BLOCK, CMD_WRITE_BLOCK, WRITE_TRIES);
    for (int b = 0; b < SECOND_SPACE_BLOCKS; ++b) add(b, CMD_READ_BLOCK_HIGH, CMD_WRITE_BLOCK_HIGH, 1);
    return blocks;
}

}  // namespace

const std::vector<ImageBlock>& RegionBlocks(bool low) {
    static const std::vector<ImageBlock> lowBlocks = BuildRegion(true);
    static const std::vector<ImageBlock> highBlocks = BuildRegion(false);
    return low ? lowBlocks : highBlocks;
}

std::size_t RegionSize(bool low) { return low ? LOW_IMAGE_SIZE : HIGH_IMAGE_SIZE; }

BlockBytes BlockOf(const ImageBytes& image, std::size_t position) {
    BlockBytes bytes{};
    for (std::size_t k = 0; k < bytes.size() && position + k < image.size(); ++k)
        bytes[k] = image[position + k];
    return bytes;
}

int GaugeMaximum(bool low) { return low ? 43 : 352; }

std::string ProgressText(bool low, int step) {
    // step x 2.32 (low) or x 0.284 (high), rounded, in whole numbers so that no figure depends on
    // how a decimal fraction is stored.
    const long long thousandths = static_cast<long long>(step) * (low ? 2320 : 284);
    const long long percent = (thousandths + 500) / 1000;
    return percent == 0 ? "%" : std::to_string(percent) + "%";
}

std::string ImageFileName(bool low) { return low ? ".mpl" : ".mph"; }

std::string ImageFileFilter(bool low) {
    return low ? "Memoria baja *.mpl|*.mpl" : "Memoria alta *.mph|*.mph";
}

ImageFileRead ReadImageFile(const std::string& path) {
    StoredFileRead read = ReadRegularFile(path);
    ImageFileRead result;
    result.ok = read.ok;
    result.bytes = std::move(read.bytes);
    result.errorNumber = read.errorNumber;
    if (!read.ok) result.errorText = SystemErrorText(read.errorNumber);
    return result;
}

}  // namespace visor
