#pragma once
// What the window lets its page do: which addresses are the application's
// own pages, and which downloads the page may start.
#include <string>
#include <string_view>

namespace larkhold::shell {

// The page is served by the shell under this scheme and host only.
inline constexpr char kAppScheme[] = "larkhold";
inline constexpr std::string_view kAppOrigin = "larkhold://localhost";
inline constexpr char kStartUrl[] = "larkhold://localhost/index.html";

// True for an address of the application's own pages ("larkhold://localhost/…").
bool is_app_url(std::string_view url);
// The user-script pattern that matches exactly those addresses.
inline constexpr char kAppUrlPattern[] = "larkhold://localhost/*";

// True when a frame of the window may load `url`: the application's own
// pages, and what the page itself made (blob: of its origin, data:), which
// is how its downloads start. Everything else is refused: the window never
// shows another site, and links to the web go to the system's browser.
bool navigation_allowed(std::string_view url);

// Files the pages offer for download: the Report's CSV export.
inline constexpr std::string_view kReportFileName = "larkhold_report.csv";

// True when a download reads what the page itself made: a blob: URL of the
// application's origin, or a data: URL.
bool download_source_allowed(std::string_view url);
// True when the suggested file name is one the pages offer.
bool download_name_allowed(std::string_view name);

// mkstemp template of the hidden file a download is written to before it
// takes `final_path`'s name: ".{name}.XXXXXX" in the same folder.
std::string download_temp_template(std::string_view final_path);

}  // namespace larkhold::shell
