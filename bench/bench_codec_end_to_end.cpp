// libcorvane.so end to end: frames written into a pseudo-terminal as fast as the
// adapter's end takes them, counted in the event callback as the workbench drains
// them. Every frame must arrive, in order.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "corvane_ini_file.h"
#include "frame_literal.h"
#include "pty_adapter.h"
#include "TempWorkDir.h"
#include "ucan.h"

namespace {

using tessaline::testing::Bytes;
using tessaline::testing::NumberedPacket;
using tessaline::testing::NumberOf;
using tessaline::testing::PtyAdapter;
using tessaline::testing::TempWorkDir;

// Each iteration writes this many numbered frames in one burst and waits for all of them.
constexpr std::uint32_t kBatch = 2000;

// What the event callback saw; it runs on the driver's receive thread.
struct Delivery {
    // Shared by DrainOnEvent on the receive thread and the benchmark loop; the lock guards the
    // counts and `changed` wakes the loop.
    std::mutex lock;
    std::condition_variable changed;
    std::uint64_t frames = 0;
    std::uint64_t outOfOrder = 0;
};
Delivery delivery;

// On a receive event, reads every queued frame until the read stops returning UCAN_OK, and counts
// frames whose number differs from the running count. The counting runs outside the lock, and the
// totals are written back once per event.
void DrainOnEvent(UcanHandle handle, std::uint8_t event) {
    if (event != UCAN_EVENT_RECEIVE) return;
    CanFrame frame{};
    std::uint64_t count = 0;
    std::uint64_t wrong = 0;
    {
        std::lock_guard lock(delivery.lock);
        count = delivery.frames;
    }
    while (UcanReadCanMsg(handle, &frame) == UCAN_OK) {
        // The comparison wraps at 2^24: after count 0xFFFFFF, the next frame is expected to carry
        // 0.
        if (NumberOf(frame) != (count & 0xFFFFFF)) ++wrong;
        ++count;
    }
    {
        std::lock_guard lock(delivery.lock);
        delivery.frames = count;
        delivery.outOfOrder += wrong;
    }
    // Wakes the benchmark loop so it can recheck its wait condition.
    delivery.changed.notify_all();
}

Bytes Batch(std::uint32_t first) {
    Bytes stream;
    for (std::uint32_t n = first; n < first + kBatch; ++n) {
        const Bytes packet = NumberedPacket(n);
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    return stream;
}

void BM_CorvaneEndToEnd(benchmark::State& state) {
    TempWorkDir dir;
    PtyAdapter adapter;
    if (!corvane::WriteCorvaneIni(dir.path(), adapter.PortPath(), "baud=115200\n")) {
        state.SkipWithError("cannot write CORVANE.INI");
        return;
    }
    UcanHandle handle = 0;
    if (UcanInitHardware(&handle, UCAN_ANY_MODULE, &DrainOnEvent) != UCAN_OK ||
        UcanInitCan(handle, 0x00, 0x14, 0xFFFFFFFF, 0) != UCAN_OK) {
        state.SkipWithError("the driver does not open the pseudo-terminal");
        return;
    }
    {
        // `delivery` is global, so it is cleared before each run; otherwise counts from an earlier
        // run would carry over.
        std::lock_guard lock(delivery.lock);
        delivery.frames = 0;
        delivery.outOfOrder = 0;
    }
    std::uint64_t sent = 0;
    bool complete = true;
    // Iteration k sends frames 2000·k to 2000·k+1999 and waits up to 10 s for the count to reach
    // 2000·(k+1). A timeout ends the loop.
    for (auto _ : state) {
        adapter.Send(Batch(static_cast<std::uint32_t>(sent)));
        sent += kBatch;
        std::unique_lock lock(delivery.lock);
        complete = delivery.changed.wait_for(lock, std::chrono::seconds(10), [&] { return delivery.frames >= sent; });
        if (!complete) break;
    }
    UcanDeinitCan(handle);
    UcanDeinitHardware(handle);

    std::lock_guard lock(delivery.lock);
    // Counts frames sent but never counted by the callback.
    state.counters["lost"] = static_cast<double>(sent - delivery.frames);
    state.counters["out_of_order"] = static_cast<double>(delivery.outOfOrder);
    // A timeout or any misordered frame marks the run as failed.
    if (!complete || delivery.outOfOrder != 0) state.SkipWithError("frames lost or out of order");
    state.SetItemsProcessed(static_cast<std::int64_t>(delivery.frames));
}
BENCHMARK(BM_CorvaneEndToEnd)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
