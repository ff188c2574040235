// Any bytes as a memory image to restore: cutting it into the blocks of either region never reads
// outside the image, and every block holds the image's bytes at its place (0 past the end).
#include <cstdint>
#include <cstdlib>

#include "files/image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const visor::ImageBytes image(data, data + size);
    for (bool low : {true, false}) {
        for (const visor::ImageBlock& block : visor::RegionBlocks(low)) {
            const visor::BlockBytes bytes = visor::BlockOf(image, block.position);
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const std::size_t at = block.position + i;
                const int want = at < image.size() ? image[at] : 0;
                if (static_cast<int>(bytes[i]) != want) std::abort();
            }
        }
    }
    return 0;
}
