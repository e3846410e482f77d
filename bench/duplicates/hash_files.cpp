// hash-files DIR [THREADS]: the floor for the duplicate search on a set of
// small files. Lists the regular files under DIR (each inode once), then
// reads and hashes every one whole with SHA-256 on a pool of THREADS threads
// (default: as many as the duplicate search uses), one buffer and one hash
// context per thread. Prints the seconds the hashing took (the listing is
// not timed) and a checksum of the digests.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <ftw.h>
#include <openssl/evp.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include "hasher/duplicate_finder.hpp"

namespace {

std::vector<std::string> g_files;
std::set<std::pair<dev_t, ino_t>> g_seen;

int add_file(const char* path, const struct stat* st, int type, struct FTW*) {
    if (type == FTW_F && S_ISREG(st->st_mode) && g_seen.insert({st->st_dev, st->st_ino}).second)
        g_files.push_back(path);
    return 0;
}

struct Worker {
    std::vector<unsigned char> buffer = std::vector<unsigned char>(256 * 1024);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned long long checksum = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: hash-files DIR [THREADS]\n", stderr);
        return 2;
    }
    int threads = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(larkhold::duplicate_search_threads());
    if (::nftw(argv[1], add_file, 64, FTW_PHYS) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    tbb::task_arena pool(threads);
    tbb::enumerable_thread_specific<Worker> workers;
    auto start = std::chrono::steady_clock::now();
    pool.execute([&] {
        tbb::parallel_for(std::size_t{0}, g_files.size(), [&](std::size_t i) {
            Worker& w = workers.local();
            int fd = ::open(g_files[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return;
            EVP_DigestInit_ex2(w.ctx, md, nullptr);
            for (ssize_t n; (n = ::read(fd, w.buffer.data(), w.buffer.size())) > 0;)
                EVP_DigestUpdate(w.ctx, w.buffer.data(), static_cast<std::size_t>(n));
            ::close(fd);
            unsigned char digest[32];
            EVP_DigestFinal_ex(w.ctx, digest, nullptr);
            w.checksum += digest[0];
        });
    });
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unsigned long long checksum = 0;
    for (auto& w : workers) checksum += w.checksum;
    std::printf("%zu files hashed in %.3f s on %d threads (checksum %llu)\n", g_files.size(), seconds, threads,
                checksum);
    return 0;
}
