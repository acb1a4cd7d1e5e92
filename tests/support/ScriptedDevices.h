// Devices behind the scripted driver: name answers to probes, blocks on registers
// 1 and 4 served in acknowledged chunks, and register values answered to single
// reads. A device may hold back its name answer until the workbench has asked
// another device for a block, as one that answers its probe late.
#pragma once

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "FakeDriver.h"
#include "app/buslink/BusFrame.h"
#include "app/buslink/FrameId.h"
#include "app/buslink/TransferBuffer.h"

namespace tessaline::testing {

struct ScriptedDevices {
    struct Device {
        std::string name;  // empty: no answer to a probe
        bool answersLate = false;
        std::map<std::uint8_t, TransferBuffer> blocks;  // by register
        std::map<std::uint8_t, std::vector<std::uint8_t>> values;
        std::map<std::uint8_t, std::size_t> sent;  // block bytes sent so far, by register
    };
    std::mutex lock;
    std::map<std::uint8_t, Device> byNode;
    FakeDriver* driver = nullptr;

    static void OnWrite(const CanFrame* frame, void* context) {
        auto* self = static_cast<ScriptedDevices*>(context);
        std::vector<CanFrame> answers;
        {
            std::lock_guard lock(self->lock);
            const auto device = self->byNode.find(FrameDest(*frame));
            if (device == self->byNode.end() || !FrameIsRequest(*frame)) return;
            self->Answer(device->first, device->second, *frame, answers);
        }
        self->driver->Deliver(answers);
    }

    static CanFrame FromDevice(std::uint8_t node, std::uint8_t reg, const std::uint8_t* data, std::size_t count) {
        return BusFrame(kPcNode, node, reg, 0, data, count);
    }

    void Answer(std::uint8_t node, Device& d, const CanFrame& f, std::vector<CanFrame>& answers) {
        const std::uint8_t reg = FrameReg(f);
        if (reg == 0) {
            if (d.name.empty()) return;
            if (d.answersLate) {
                heldNames_.insert(node);
            } else {
                answers.push_back(NameAnswer(node, d));
            }
        } else if (const auto block = d.blocks.find(reg); block != d.blocks.end()) {
            std::size_t& sent = d.sent[reg];
            if ((FrameFlags(f) & fl::R) != 0) sent = 0;  // a new request starts the block again
            const std::size_t count = std::min<std::size_t>(8, block->second.size() - sent);
            answers.push_back(FromDevice(node, reg, block->second.data() + sent, count));
            sent += count;
        } else if (const auto value = d.values.find(reg); value != d.values.end() && FrameFlags(f) == fl::Rtr) {
            answers.push_back(FromDevice(node, reg, value->second.data(), value->second.size()));
        }
        if ((reg == 1 || reg == 4) && (FrameFlags(f) & fl::R) != 0) {
            for (const std::uint8_t late : std::exchange(heldNames_, {})) {
                answers.push_back(NameAnswer(late, byNode.at(late)));
            }
        }
    }

private:
    static CanFrame NameAnswer(std::uint8_t node, const Device& d) {
        return FromDevice(node, 0, reinterpret_cast<const std::uint8_t*>(d.name.data()), d.name.size());
    }

    std::set<std::uint8_t> heldNames_;
};

}  // namespace tessaline::testing
