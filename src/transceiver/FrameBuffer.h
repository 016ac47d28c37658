#pragma once

#include <array>
#include <cstdint>

namespace varnek {

// Size of the link's buffers: one read from the adapter, the frame being assembled, and the bytes
// left over after a frame's end marker.
constexpr int LinkBufferSize = 512;

// The frame a read call is assembling. It starts empty with every read call.
struct FrameBuffer {
    std::array<std::uint8_t, LinkBufferSize> bytes{};
    int length = 0;
};

}  // namespace varnek
