/*
 * Answers with prefix tests on the address text and one path rewrite; nothing here touches the
 * network or the disk. Navigation builds on the download rule, so a source added to
 * download_source_allowed also becomes an address a frame may load.
 */
#include "shell/page_rules.hpp"

namespace larkhold::shell {

namespace {

// The origin followed by the path's slash: "larkhold://localhost:1/" or
// "larkhold://localhost.evil/" are other origins.
bool has_app_origin(std::string_view url) {
    return url.starts_with(kAppOrigin) && url.size() > kAppOrigin.size() && url[kAppOrigin.size()] == '/';
}

}  // namespace

bool is_app_url(std::string_view url) { return has_app_origin(url); }

bool navigation_allowed(std::string_view url) { return is_app_url(url) || download_source_allowed(url); }

bool download_source_allowed(std::string_view url) {
    if (url.starts_with("data:")) return true;
    constexpr std::string_view blob = "blob:";
    return url.starts_with(blob) && has_app_origin(url.substr(blob.size()));
}

bool download_name_allowed(std::string_view name) { return name == kReportFileName; }

// "/tmp/a.csv" gives "/tmp/.a.csv.XXXXXX", a bare "a.csv" gives "./.a.csv.XXXXXX" and "/a.csv"
// gives "/.a.csv.XXXXXX". The six X's must stay last, because mkstemp replaces them in place.
std::string download_temp_template(std::string_view final_path) {
    auto slash = final_path.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view(".") : final_path.substr(0, slash);
    std::string_view name = slash == std::string_view::npos ? final_path : final_path.substr(slash + 1);
    if (folder.empty()) folder = "/";  // a file right under the root
    std::string out(folder);
    if (out.back() != '/') out += '/';
    out += '.';
    out += name;
    out += ".XXXXXX";
    return out;
}

}  // namespace larkhold::shell
