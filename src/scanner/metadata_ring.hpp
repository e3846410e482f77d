#pragma once
// More metadata requests in flight than the scan has threads. On a cold
// cache a walk waits for the disk (and the kernel's work of reading inodes)
// one request per thread; through io_uring the kernel serves many at once on
// worker threads of its own while the scan's threads go on.
//
// One ring belongs to one thread at a time. Where io_uring cannot be used (a
// kernel without it, a sandbox that filters it) there is no ring and the
// walk asks for everything synchronously.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/dir_listing.hpp"

struct io_uring;
struct io_uring_sqe;
struct io_uring_cqe;

namespace larkhold {

class MetadataRing {
public:
    // Nothing when io_uring is unavailable here.
    static std::unique_ptr<MetadataRing> open();
    ~MetadataRing();
    MetadataRing(const MetadataRing&) = delete;
    MetadataRing& operator=(const MetadataRing&) = delete;

    // Read-ahead: for each folder named (entries of `dir_fd`), asks the
    // kernel to look up a name inside it, which reads the folder's inode and
    // directory blocks into the cache before the walk lists it. Answers at
    // once; nothing is waited for and nothing is opened. A lookup that finds
    // the folder already cached completes at once at no cost. Folders on
    // another mount and links are not followed.
    void read_ahead(int dir_fd, std::span<const std::string_view> folder_names);

    // The metadata of every name in `dir_fd` (links not followed), all
    // requested at once; waits for every answer. `out[i]` is nothing where
    // the query failed (the entry vanished, no access). A request the ring
    // could not serve is asked again synchronously, so the answers are those
    // of stat_at.
    void stat_all(int dir_fd, std::span<const std::string_view> names, std::vector<std::optional<EntryStat>>& out);

    // False once the kernel refused the ring's requests: use stat_at.
    bool usable() const { return !broken_; }

private:
    MetadataRing() = default;
    void take(io_uring_cqe* cqe);
    // Takes every answer already there.
    void take_ready();
    // Takes answers as they come until the counter `left` (one of the two
    // below) reaches 0, or the ring fails.
    void wait_until_none_left(const std::size_t& left);
    // A free submission slot, submitting what is queued when there is none;
    // nothing once the ring has failed.
    io_uring_sqe* slot();
    void submit_all();

    std::unique_ptr<io_uring> ring_;
    std::size_t in_flight_ = 0;
    std::string paths_;  // read_ahead's, reused
    bool broken_ = false;
    // The stat_all under way: where its answers go, how many are awaited.
    std::vector<struct statx> answers_;
    std::vector<std::optional<EntryStat>>* stats_out_ = nullptr;
    std::size_t stats_pending_ = 0;
};

}  // namespace larkhold
