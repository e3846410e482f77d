/*
 * Turns the profile store into JSON and back, and keeps it in one file in the data folder. Saving
 * builds the whole text first and hands it to the platform's file replacement; loading reads the
 * whole file, checks it as UTF-8, parses it and lets each record fill itself from the parsed
 * value. A failed save answers an error text, while a failed load falls back to an empty store.
 */
#include "lib/profiles.hpp"

#include <cerrno>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/data_dir.hpp"
#include "lib/utf8.hpp"
#include "platform/fs_ops.hpp"

namespace larkhold {

namespace {

constexpr const char* kProfilesFile = "profiles.json";

Json optional_text(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// The keys must match those in Profile::read_json, or a saved profile would not be read back
// whole.
Json to_json(const Profile& p) {
    Json j = Json::object();
    j["id"] = p.id;
    j["name"] = p.name;
    j["emoji"] = p.emoji;
    j["color"] = p.color;
    j["created_at"] = p.created_at;
    j["template_id"] = optional_text(p.template_id);
    j["scan_history"] = p.scan_history;
    return j;
}

std::optional<std::string> read_whole_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt the read before any byte arrives; that is no failure, so the read
        // is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

Profile Profile::read_json(const Json& v) {
    // The 7 matches the number of fields read below; a new field changes both, and to_json as
    // well.
    RecordReader r(v, "Profile", 7);
    Profile p;
    p.id = r.field<std::string>("id");
    p.name = r.field<std::string>("name");
    p.emoji = r.field<std::string>("emoji");
    p.color = r.field<std::string>("color");
    p.created_at = r.field<std::int64_t>("created_at");
    p.template_id = r.optional_field<std::string>("template_id");
    p.scan_history = r.field<std::vector<std::string>>("scan_history");
    r.finish();
    return p;
}

ProfileStore ProfileStore::read_json(const Json& v) {
    RecordReader r(v, "ProfileStore", 2);
    ProfileStore s;
    s.profiles = r.field<std::vector<Profile>>("profiles");
    s.active_id = r.optional_field<std::string>("active_id");
    r.finish();
    return s;
}

std::string profile_store_json(const ProfileStore& store, int indent) {
    Json profiles = Json::array();
    for (const auto& p : store.profiles) profiles.push_back(to_json(p));
    Json j = Json::object();
    j["profiles"] = std::move(profiles);
    j["active_id"] = optional_text(store.active_id);
    return j.dump(indent);
}

ProfileStore load_profile_store(const std::string& data_dir) {
    auto text = read_whole_file(join_path(data_dir, kProfilesFile));
    if (!text || !is_valid_utf8(*text)) return {};
    try {
        // Anything thrown while parsing or reading the records ends in the empty store, so no
        // half-filled one gets out.
        return larkhold::read_json<ProfileStore>(parse_json_strict(*text));
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<std::string> save_profile_store(const std::string& data_dir, const ProfileStore& store) {
    std::error_code ec;
    if (!data_dir.empty()) std::filesystem::create_directories(data_dir, ec);
    // With an empty folder name nothing is created and `ec` stays clear, so the save goes on.
    if (ec) return platform::os_error_text(ec.value());
    const std::string path = join_path(data_dir, kProfilesFile);
    if (int err = platform::replace_file_contents(path, profile_store_json(store, 2), 0666))
        return platform::os_error_text(err);
    return std::nullopt;
}

}  // namespace larkhold
