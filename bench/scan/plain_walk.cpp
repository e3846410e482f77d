// plain-walk DIR [THREADS]: the reference the scan is measured against. It
// lists every folder and asks for each file's metadata (size, times), on
// THREADS threads (default 4), and prints the number of files and their
// bytes; it keeps no paths, builds no records and writes no answer. Links
// are not followed.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Laid out like the records the Linux getdents64 call writes, so work() can view its raw buffer
// through this struct.
struct Dirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;  // the NUL-terminated name follows
};

// Walks the tree with a shared stack of open folder descriptors. A worker takes one, reads it,
// adds the subfolders it finds and then calls done(); the walk is over when pending_ falls to 0.
class Walk {
public:
    // Takes over `fd`; the worker that reads the folder closes it.
    void add(int fd) {
        std::lock_guard lock(mutex_);
        queue_.push_back(fd);
        ++pending_;
        ready_.notify_one();
    }

    void work() {
        std::vector<char> buffer(32 * 1024);
        std::uint64_t files = 0, bytes = 0;
        for (int fd; (fd = take()) >= 0;) {
            for (long n; (n = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size())) > 0;) {
                for (long at = 0; at < n;) {
                    auto* d = reinterpret_cast<Dirent64*>(buffer.data() + at);
                    at += d->d_reclen;
                    // The name starts at byte 19 (8 + 8 + 2 + 1), right after d_type.
                    // sizeof(Dirent64) would overshoot, since it counts the padding at the end.
                    const char* name = reinterpret_cast<const char*>(d) + offsetof(Dirent64, d_type) + 1;
                    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                    if (d->d_type == DT_DIR) {
                        // Opened relative to the parent, so no path has to be built. A folder that
                        // cannot be opened is left out of the count.
                        int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                        if (sub >= 0) add(sub);
                    } else if (d->d_type == DT_REG || d->d_type == DT_UNKNOWN) {
                        struct statx sx;
                        if (::statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                                    STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx) == 0 &&
                            S_ISREG(sx.stx_mode)) {
                            ++files;
                            bytes += sx.stx_size;
                        }
                    }
                }
            }
            ::close(fd);
            // Must come after the subfolders were added. A root with two of them takes pending_
            // from 1 to 3 and then to 2; called earlier, it would reach 0 and send waiting workers
            // home.
            done();
        }
        // Added once per worker, so the threads do not contend for the atomics on every file.
        files_ += files;
        bytes_ += bytes;
    }

    std::uint64_t files() const { return files_; }
    std::uint64_t bytes() const { return bytes_; }

private:
    // Blocks while the stack is empty but a folder is still being read, as that one may bring
    // more. Answers -1 once nothing is pending.
    int take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty() || pending_ == 0; });
        if (queue_.empty()) return -1;
        int fd = queue_.back();
        queue_.pop_back();
        return fd;
    }

    void done() {
        std::lock_guard lock(mutex_);
        if (--pending_ == 0) ready_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<int> queue_;
    std::size_t pending_ = 0;  // folders queued or being read
    std::atomic<std::uint64_t> files_{0}, bytes_{0};
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: plain-walk DIR [THREADS]\n", stderr);
        return 2;
    }
    int threads = argc > 2 ? std::atoi(argv[2]) : 4;
    int root = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        std::perror(argv[1]);
        return 1;
    }
    Walk walk;
    // Queued before the threads start: with pending_ at 0 they would leave at once.
    walk.add(root);
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back([&] { walk.work(); });
    for (auto& t : pool) t.join();
    std::printf("%llu files, %llu bytes\n", static_cast<unsigned long long>(walk.files()),
                static_cast<unsigned long long>(walk.bytes()));
    return 0;
}
