#pragma once
// The saved profiles: records the page keeps in "profiles.json" in the data
// folder. The native side stores and hands back what the page sends.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json_read.hpp"

namespace larkhold {

struct Profile {
    std::string id;
    std::string name;
    std::string emoji;
    std::string color;
    std::int64_t created_at = 0;
    std::optional<std::string> template_id;
    std::vector<std::string> scan_history;

    static Profile read_json(const Json& v);
    bool operator==(const Profile&) const = default;
};

struct ProfileStore {
    std::vector<Profile> profiles;
    std::optional<std::string> active_id;

    static ProfileStore read_json(const Json& v);
    bool operator==(const ProfileStore&) const = default;
};

// The store as JSON: compact (indent < 0) or pretty-printed with two
// spaces per level; keys in field order, absent values as null.
std::string profile_store_json(const ProfileStore& store, int indent = -1);

// The store saved in `data_dir`; the empty store when the file is missing,
// unreadable, not UTF-8 or not a store.
ProfileStore load_profile_store(const std::string& data_dir);

// Replaces the saved store. The file is written whole to a temporary file
// beside it, flushed to disk and renamed over the old one, so a crash or a
// full disk never leaves a truncated file. Answers the operating system's
// error text on failure.
std::optional<std::string> save_profile_store(const std::string& data_dir, const ProfileStore& store);

}  // namespace larkhold
