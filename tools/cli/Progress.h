// A one-line progress bar on standard error, drawn only when that is a terminal,
// so scripts and log files see nothing of it.
#pragma once

#include <cstddef>
#include <string>

namespace tessaline::cli {

class Progress {
public:
    Progress();
    ~Progress() { Clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // total 0: the amount is unknown, so done is shown without a bar.
    void Show(const std::string& label, std::size_t done, std::size_t total);
    void Clear();

private:
    bool enabled_;
    bool drawn_ = false;
    std::string last_;
};

}  // namespace tessaline::cli
