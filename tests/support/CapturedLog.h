/*
 * Collects engine log lines in memory by installing itself as the log sink on construction and
 * removing the sink on destruction. One mutex guards the list for the sink and both readers.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace testing_support {

// Captures the engine log lines while it lives (from any thread).
class CapturedLog {
public:
    CapturedLog() {
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(_mutex);
            _lines.push_back(line);
        });
    }
    ~CapturedLog() { engine::setLogSink(nullptr); }

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _lines;
    }
    bool contains(const std::string& line) const {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const auto& l : _lines)
            if (l == line) return true;
        return false;
    }

private:
    // Mutable so the const readers can lock it. It also makes the class non-copyable, which suits
    // a sink that holds this.
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

}  // namespace testing_support
