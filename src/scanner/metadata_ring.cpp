#include "scanner/metadata_ring.hpp"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <liburing.h>
#include <linux/openat2.h>
#include <unistd.h>

namespace larkhold {

namespace {

constexpr unsigned kRingEntries = 256;
// Kernel workers per ring, for lookups that must wait for the disk: enough
// to keep a disk busy, few enough not to crowd a small machine (each pool
// thread has a ring).
constexpr unsigned kWorkersPerRing = 8;
// The name looked up inside a folder. Looking up a name that is not there
// reads the folder's listing; if it does exist, whatever it is, it is opened
// as a bare path (O_PATH: nothing is read) and closed at once.
constexpr std::string_view kLookupName = "/.larkhold-read-ahead";

bool supports(io_uring* ring, int opcode) {
    io_uring_probe* probe = io_uring_get_probe_ring(ring);
    if (!probe) return false;
    bool ok = io_uring_opcode_supported(probe, opcode);
    io_uring_free_probe(probe);
    return ok;
}

}  // namespace

std::unique_ptr<MetadataRing> MetadataRing::open() {
    auto ring = std::make_unique<io_uring>();
    if (io_uring_queue_init(kRingEntries, ring.get(), 0) != 0) return nullptr;
    if (!supports(ring.get(), IORING_OP_OPENAT2)) {  // before 5.6
        io_uring_queue_exit(ring.get());
        return nullptr;
    }
    unsigned workers[2] = {kWorkersPerRing, kWorkersPerRing};  // bounded, unbounded
    io_uring_register_iowq_max_workers(ring.get(), workers);   // best effort: before 5.15 the kernel's own limit holds
    std::unique_ptr<MetadataRing> out(new MetadataRing());
    out->ring_ = std::move(ring);
    return out;
}

MetadataRing::~MetadataRing() {
    // A lookup may still open something (an entry that happens to bear the
    // looked-up name): take every answer so nothing stays open.
    while (in_flight_ > 0 && !broken_) {
        take_ready();
        if (in_flight_ == 0) break;
        int got = io_uring_submit_and_wait(ring_.get(), 1);
        if (got < 0 && got != -EINTR && got != -EBUSY && got != -ETIME) broken_ = true;
    }
    io_uring_queue_exit(ring_.get());
}

void MetadataRing::submit_all() {
    // Requests point at paths of read_ahead: every one must be with the
    // kernel before it returns.
    while (!broken_ && io_uring_sq_ready(ring_.get()) > 0) {
        int got = io_uring_submit(ring_.get());
        if (got >= 0 || got == -EINTR) continue;
        if (got == -EBUSY || got == -EAGAIN) {  // answers to take first
            if (in_flight_ == 0) {
                broken_ = true;
                return;
            }
            io_uring_cqe* cqe;
            if (io_uring_wait_cqe(ring_.get(), &cqe) == 0) take(cqe);
            continue;
        }
        broken_ = true;
    }
}

io_uring_sqe* MetadataRing::slot() {
    for (;;) {
        if (io_uring_sqe* sqe = io_uring_get_sqe(ring_.get())) return sqe;
        submit_all();
        if (broken_) return nullptr;
        take_ready();
    }
}

void MetadataRing::take(io_uring_cqe* cqe) {
    if (cqe->res >= 0) ::close(cqe->res);
    io_uring_cqe_seen(ring_.get(), cqe);
    --in_flight_;
}

void MetadataRing::take_ready() {
    io_uring_cqe* cqe;
    while (in_flight_ > 0 && io_uring_peek_cqe(ring_.get(), &cqe) == 0) take(cqe);
}

bool MetadataRing::read_ahead(int dir_fd, std::span<const std::string_view> folder_names) {
    if (folder_names.empty() || broken_) return false;
    take_ready();
    open_how how{};
    how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    // The kernel copies the path and `how` when the request is submitted;
    // until then the paths stay in place, one after the other in a buffer
    // sized first (no reallocation).
    std::size_t bytes = 0;
    for (std::string_view name : folder_names) bytes += name.size() + kLookupName.size() + 1;
    paths_.clear();
    paths_.reserve(bytes);
    for (std::string_view name : folder_names) {
        const char* path = paths_.data() + paths_.size();
        paths_.append(name).append(kLookupName).push_back('\0');
        io_uring_sqe* sqe = slot();
        if (!sqe) return false;
        io_uring_prep_openat2(sqe, dir_fd, path, &how);
        ++in_flight_;
    }
    submit_all();
    // A lookup that finds everything cached completes while it is submitted.
    take_ready();
    return in_flight_ == 0;
}

}  // namespace larkhold
