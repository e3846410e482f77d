#pragma once
// The date and time at which a picture was taken, as its EXIF data says.
#include <optional>
#include <string>

#include "exif_reader/tiff_fields.hpp"

namespace larkhold {

// The primary image's DateTimeOriginal (or, when it has none, DateTime) of
// a JPEG, TIFF, PNG, WebP or HEIF file, as date_field_text gives it.
// Never fails: an unreadable file, an unknown type, a file without EXIF data
// or damaged data gives nullopt.
std::optional<std::string> read_exif_date(const std::string& path);

namespace exif {

// The text for a date field's value:
// - a text whose first string starts with the EXIF form "YYYY:MM:DD HH:MM:SS"
//   (digits not range-checked): those 19 characters;
// - a first string of 19 blanks, or blanks with the form's four colons:
//   "unknown";
// - anything else: the value rendered for people, never a date: each string
//   quoted and escaped, numbers in decimal, separated by ", ".
std::string date_field_text(const FieldValue& value);

}  // namespace exif
}  // namespace larkhold
