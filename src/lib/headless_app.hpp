#pragma once
// An application handle without a window, for larkhold-invoke and tests:
// events go to a callback, the data folder comes from the XDG folders (or a
// folder given here), and the folder picker answers null.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/app_handle.hpp"

namespace larkhold {

class HeadlessApp : public AppHandle {
public:
    using EventSink = std::function<void(std::string_view event, std::string_view payload)>;

    HeadlessApp() = default;
    explicit HeadlessApp(EventSink sink) : sink_(std::move(sink)) {}

    void emit(std::string_view event, std::string_view payload_json) noexcept override {
        try {
            std::lock_guard lock(mutex_);
            if (sink_) sink_(event, payload_json);
            events_.emplace_back(std::string(event), std::string(payload_json));
        } catch (...) {
        }
    }

    std::optional<std::string> app_data_dir() const override {
        if (data_dir_) return data_dir_;
        return AppHandle::app_data_dir();
    }

    // Makes app_data_dir answer `dir`; nullopt restores the XDG lookup.
    void set_data_dir(std::optional<std::string> dir) { data_dir_ = std::move(dir); }

    // Every event emitted so far, in order: (name, payload JSON).
    std::vector<std::pair<std::string, std::string>> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    void clear_events() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

private:
    mutable std::mutex mutex_;
    EventSink sink_;
    std::optional<std::string> data_dir_;
    std::vector<std::pair<std::string, std::string>> events_;
};

}  // namespace larkhold
