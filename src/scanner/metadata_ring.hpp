#pragma once
// More metadata requests in flight than the scan has threads. On a cold
// cache a walk waits for the disk (and for the kernel's reading of inodes
// and directory blocks) one request per thread; through io_uring the kernel
// looks folders up ahead of the walk, many at once, on worker threads of its
// own, while the scan's threads go on.
//
// One ring belongs to one thread at a time. Where io_uring cannot be used (a
// kernel without it, a sandbox that filters it) there is no ring and the
// walk reads nothing ahead.
#include <memory>
#include <span>
#include <string>
#include <string_view>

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

    // For each folder named (entries of `dir_fd`), asks the kernel to look
    // up a name inside it, which reads the folder's inode and directory
    // blocks into the cache before the walk lists it. Answers at once;
    // nothing is waited for and nothing stays open. A lookup that finds the
    // folder cached completes at once at little cost. Folders on another
    // mount and links are not followed. True when every lookup so far has
    // been answered at once: the folders were in the cache already.
    bool read_ahead(int dir_fd, std::span<const std::string_view> folder_names);

    // False once the kernel refused the ring's requests.
    bool usable() const { return !broken_; }

private:
    MetadataRing() = default;
    void take(io_uring_cqe* cqe);
    // Takes every answer already there.
    void take_ready();
    // A free submission slot, submitting what is queued when there is none;
    // nothing once the ring has failed.
    io_uring_sqe* slot();
    void submit_all();

    std::unique_ptr<io_uring> ring_;
    std::size_t in_flight_ = 0;
    bool broken_ = false;
    std::string paths_;  // read_ahead's, reused
};

}  // namespace larkhold
