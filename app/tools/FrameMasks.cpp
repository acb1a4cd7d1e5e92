#include "app/tools/FrameMasks.h"

#include "app/buslink/FrameId.h"

namespace tessaline {

// A mask that is off passes every value: masks holding only source 5 list every frame from node 5,
// whatever its destination or register.
bool PassesFrameMasks(const CanFrame& frame, const FrameMasks& masks) {
    const auto passes = [](const std::optional<std::uint8_t>& mask, std::uint8_t field) {
        return !mask || *mask == field;
    };
    return passes(masks.source, FrameSource(frame)) && passes(masks.destination, FrameDest(frame)) &&
           passes(masks.reg, FrameReg(frame));
}

}  // namespace tessaline
