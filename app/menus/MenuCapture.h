// The bus scan, the menu download and the one-off reading of every register, as
// the "Devices Scan" window runs them: a state machine driven by a 100 ms timer
// that calls Tick(), so it runs the same behind a window, a console or a test.
// Downloads run on their worker while the timer keeps ticking; nothing here waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ErrItemType.h"
#include "app/MenuItemType.h"
#include "app/UserPort.h"
#include "app/buslink/uCANprocess.h"
#include "app/menus/AnswerDrivenLoad.h"
#include "app/menus/DeviceTable.h"

namespace tessaline {

inline constexpr std::uint8_t kNoNode = 254;

// The event rows of a download that timed out.
inline constexpr const char* kNoMenuListText = "No menu list";
inline constexpr const char* kNoErrorListText = "No error list";

// How the download of one block of a device's load ended.
enum class BlockOutcome : std::uint8_t {
    Loaded,
    TimedOut,          // "No menu list", "No error list"
    CheckFailed,       // empty, or its check word is wrong: nothing of it was taken
    InvalidStructure,  // menu list only: the records before the damage were taken
};

struct DeviceLoadOutcome {
    std::uint8_t id = 0;
    BlockOutcome menu = BlockOutcome::TimedOut;
    BlockOutcome errors = BlockOutcome::TimedOut;
};

class MenuCapture {
public:
    struct Shared {
        UserPort& user;
        TransferPath transfers;
        DeviceTable& devices;
        ItemList& items;
        ErrorItemList& errors;
        // Called before the records are released: drops every reference to them.
        std::function<void()> releaseReferences;
    };

    // Hidden: nothing runs. Choosing: the scan found several devices and waits for Load.
    enum class Phase { Hidden, Scanning, Choosing, Loading, Reading };

    // Ticks of silence that end the scan or a register read.
    static constexpr int kCountdownTicks = 10;

    explicit MenuCapture(Shared shared) : s_(shared) {}
    ~MenuCapture();
    MenuCapture(const MenuCapture&) = delete;
    MenuCapture& operator=(const MenuCapture&) = delete;

    // Probes every address 0..62 and scans. When a probe cannot be sent the scan is
    // abandoned and the procedure goes on at once with the device table it had.
    void StartScan();
    // Downloads and parses the menu and error list of each device, in this order.
    // Nothing with no IDs. The records loaded before are released at once, after
    // releaseReferences.
    void Load(const std::vector<std::uint8_t>& ids);
    // Puts in place the blocks of a load that the tools downloaded themselves
    // (AnswerDrivenLoad), devices in the order given, exactly as a load here would
    // have: records, error list entries, events, outcomes and blocks. Only at rest.
    void PlaceLoad(const std::vector<DownloadedDevice>& devices);
    // Starts reading every readable item once; false (and nothing sent) with no items.
    bool StartReadAll();
    // The 100 ms timer.
    void Tick();

    Phase CurrentPhase() const { return phase_; }
    // One line per device of the table: "ID=", the ID, three spaces, the name.
    std::vector<std::string> DeviceLines() const;
    const std::string& Status() const { return status_; }
    std::uint8_t CurrentNode() const { return currentNode_; }
    // The item the register reading asks for now; nullptr otherwise.
    const MenuItemType* ReadingItem() const { return readItem_; }
    // Whether the last register reading ended on its time-out.
    bool ReadAllTimedOut() const { return readTimedOut_; }
    // Downloads of the last load that timed out ("No menu list", "No error list").
    int LoadFailures() const { return loadFailures_; }
    // The blocks of the last load by device, as downloaded, check word first; none
    // for a download that timed out.
    struct LoadedBlocks {
        std::optional<TransferBuffer> menuList;
        std::optional<TransferBuffer> errorList;
    };
    const std::map<std::uint8_t, LoadedBlocks>& Blocks() const { return blocks_; }
    // One entry per device of the last load, in load order, each block's outcome
    // set when its download ends.
    const std::vector<DeviceLoadOutcome>& LoadOutcomes() const { return outcomes_; }
    // While loading: waits up to timeout for the running download to end.
    void WaitForDownload(std::chrono::milliseconds timeout) const {
        if (download_) download_->WaitUntilFinished(timeout);
    }
    // Raised whenever the ItemList has been replaced, so views know to rebuild.
    std::uint64_t ItemsVersion() const { return itemsVersion_; }

private:
    enum class Stage { Menu, Errors };

    void ScanTick();
    void FinishScan();
    void BeginLoad(const std::vector<std::uint8_t>& ids);
    void LoadTick();
    void StartDownload();
    void FinishDownload(Stage stage, TransferResult result, const TransferBuffer& block);
    void ReadTick();

    Shared s_;
    Phase phase_ = Phase::Hidden;
    int countdown_ = 0;
    std::string status_;
    std::uint8_t currentNode_ = kNoNode;

    std::vector<std::uint8_t> loadIds_;
    std::size_t loadNext_ = 0;
    Stage stage_ = Stage::Menu;
    std::unique_ptr<CANprocess> download_;
    int loadFailures_ = 0;
    std::map<std::uint8_t, LoadedBlocks> blocks_;
    std::vector<DeviceLoadOutcome> outcomes_;
    std::uint64_t itemsVersion_ = 0;

    std::size_t readIndex_ = 0;
    MenuItemType* readItem_ = nullptr;
    bool readTimedOut_ = false;
};

}  // namespace tessaline
