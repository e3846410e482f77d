#pragma once
// What a command may ask of the application around it. The window shell
// implements it over GTK/WebKit; tests and larkhold-invoke use headless ones,
// so every command runs without a window.
#include <optional>
#include <string>
#include <string_view>

namespace larkhold {

class AppHandle {
public:
    virtual ~AppHandle() = default;

    // Sends an event to every window of the application. `payload_json` is
    // the payload already serialised. Callers ignore failures, so this never
    // throws.
    virtual void emit(std::string_view event, std::string_view payload_json) noexcept = 0;

    // The application data folder (the XDG data home joined with the
    // identifier), or nullopt when it cannot be resolved.
    virtual std::optional<std::string> app_data_dir() const;

    // Shows the native folder chooser and blocks until the user answers:
    // the chosen folder, or nullopt when cancelled or no window exists.
    virtual std::optional<std::string> pick_folder();
};

// The reverse-domain identifier that names the data folder.
inline constexpr std::string_view kAppIdentifier = "com.fernwood.larkhold";
inline constexpr std::string_view kProductName = "Larkhold";
inline constexpr std::string_view kVersion = "0.6.0";

}  // namespace larkhold
