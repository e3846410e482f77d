/*
 * Answers questions about a list of scanned files: the largest, the recent, the stale, and how
 * much was last modified in each month. The selections work on positions: an order function
 * filters or ranks indices without moving a record, and pick copies the chosen files out at the
 * end. Callers turn an age in days into a time with cutoff_seconds and pass that to the recent and
 * stale selections. The timeline adds sizes up per month and is written as JSON in a separate
 * step.
 */
#include "scanner/insights.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <numeric>
#include <unordered_map>

#include "lib/civil_time.hpp"

namespace larkhold {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

// The indices must come from this same list, as they are not checked; the result keeps their
// order, and `files` is left as it was.
std::vector<FileEntry> pick(const std::vector<FileEntry>& files, const std::vector<std::size_t>& order) {
    std::vector<FileEntry> out;
    out.reserve(order.size());
    for (auto i : order) out.push_back(files[i]);
    return out;
}

// Indices of the files that pass `keep`, stably sorted by `modified`.
template <class Keep, class Before>
std::vector<std::size_t> filtered_by_time(const std::vector<FileEntry>& files, Keep keep, Before before) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (keep(files[i].modified)) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return before(files[a].modified, files[b].modified); });
    return order;
}

}  // namespace

template <class Record>
std::vector<std::size_t> largest_order(const std::vector<Record>& files, std::uint64_t n) {
    // Clamped while still 64 bits wide, so a huge n just means all files and the partial sort's
    // middle never passes the end.
    std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(n, files.size()));
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Ties broken by position make the partial sort stable.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(),
                      [&](std::size_t a, std::size_t b) {
                          // Sizes 5, 9, 9 with n = 2 give positions 1, 2: larger first, then the
                          // earlier of two equals.
                          if (files[a].size != files[b].size) return files[a].size > files[b].size;
                          return a < b;
                      });
    order.resize(keep);
    return order;
}

std::vector<std::size_t> largest_files_order(const std::vector<FileEntry>& files, std::uint64_t n) {
    return largest_order(files, n);
}

std::vector<std::size_t> largest_files_order(const std::vector<SizeAndTime>& files, std::uint64_t n) {
    return largest_order(files, n);
}

std::vector<FileEntry> largest_files(const std::vector<FileEntry>& files, std::uint64_t n) {
    return pick(files, largest_files_order(files, n));
}

// The time `days` days before `now`: 1,000,000 and 3 days give 1,000,000 - 259,200 = 740,800.
// Negative days give a time after `now`. A result out of range is pinned to the nearest end
// instead of wrapping round.
std::int64_t cutoff_seconds(std::int64_t now, std::int64_t days) {
    std::int64_t span = 0;
    // The sign of `days` tells which end was passed: too many days back gives the minimum, which
    // every file counts as recent and none as stale.
    if (__builtin_mul_overflow(days, kSecondsPerDay, &span))
        return days > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    std::int64_t cutoff = 0;
    if (__builtin_sub_overflow(now, span, &cutoff))
        return span > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return cutoff;
}

std::vector<std::size_t> recent_files_order(const std::vector<FileEntry>& files, std::int64_t cutoff) {
    return filtered_by_time(
        files, [&](std::int64_t m) { return m >= cutoff; }, [](std::int64_t a, std::int64_t b) { return a > b; });
}

// Oldest first. A time of 0 stands for unknown, so such files are not called stale; a file exactly
// at the cutoff belongs to recent_files_order instead.
std::vector<std::size_t> stale_files_order(const std::vector<FileEntry>& files, std::int64_t cutoff) {
    return filtered_by_time(
        files, [&](std::int64_t m) { return m > 0 && m < cutoff; },
        [](std::int64_t a, std::int64_t b) { return a < b; });
}

std::vector<FileEntry> recent_files(const std::vector<FileEntry>& files, std::int64_t cutoff) {
    return pick(files, recent_files_order(files, cutoff));
}

std::vector<FileEntry> stale_files(const std::vector<FileEntry>& files, std::int64_t cutoff) {
    return pick(files, stale_files_order(files, cutoff));
}

namespace {

std::string month_text(const CivilTime& t) {
    char buf[32];
    // The zero padding makes the texts of four-digit years sort by date, which timeline_of relies
    // on.
    std::snprintf(buf, sizeof buf, "%04lld-%02u", static_cast<long long>(t.year), t.month);
    return buf;
}

}  // namespace

std::string month_of(std::int64_t seconds) { return month_text(civil_from_unix(seconds)); }

namespace {

template <class Record>
std::vector<TimelineEntry> timeline_of(const std::vector<Record>& files) {
    // Summed by month number: writing the month's text for every file is
    // what a million-file list would otherwise spend its time on.
    std::unordered_map<std::int64_t, TimelineEntry> by_number;
    for (const auto& f : files) {
        // A file of unknown time belongs to no month, so the timeline's totals can be lower than
        // those of the whole list.
        if (f.modified == 0) continue;
        const CivilTime t = civil_from_unix(f.modified);
        // Consecutive months get consecutive numbers, also across a year's end: 2023-12 is 24287
        // and 2024-01 is 24288.
        auto& entry = by_number[t.year * 12 + (t.month - 1)];
        // A count of 0 means the entry was just created by the lookup, so the text is written once
        // per month.
        if (entry.file_count == 0) entry.month = month_text(t);
        entry.file_count += 1;
        entry.total_size += f.size;
    }
    // Listed in the order of the months' texts.
    std::map<std::string, TimelineEntry> months;
    // The key is copied from entry.month before the entry itself is moved, because a pair builds
    // its first member first.
    for (auto& [number, entry] : by_number) months.emplace(entry.month, std::move(entry));
    std::vector<TimelineEntry> out;
    out.reserve(months.size());
    for (auto& [month, entry] : months) out.push_back(std::move(entry));
    return out;
}

}  // namespace

std::vector<TimelineEntry> storage_timeline(const std::vector<FileEntry>& files) { return timeline_of(files); }

std::vector<TimelineEntry> storage_timeline(const std::vector<SizeAndTime>& files) { return timeline_of(files); }

std::string timeline_json(const std::vector<TimelineEntry>& timeline) {
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    for (const auto& t : timeline) {
        w.begin_object();
        w.key("month"), w.value(t.month);
        w.key("file_count"), w.value(t.file_count);
        w.key("total_size"), w.value(t.total_size);
        w.end_object();
    }
    w.end_array();
    return out;
}

}  // namespace larkhold
