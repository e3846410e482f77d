#include "hasher/content_sieve.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include "hasher/descriptor_threads.hpp"
#include "hasher/file_reader.hpp"

namespace larkhold {

namespace {

// Same-size files usually differ in their first or last page; a probe of one
// page each rules most of them out before anything is read whole.
constexpr std::uint64_t kProbeBlock = 4096;
// Below this size reading the whole file costs about what another probe
// would, so such files go from the head probe straight to whole hashing.
constexpr std::uint64_t kTailProbeFrom = 64 * 1024;
// Files hashed whole in step compare their running digests after 64 KiB,
// then after twice as much, and so on up to every 1 MiB, so files that
// differ in the middle stop being read soon after the difference.
constexpr std::uint64_t kFirstRoundBytes = 64 * 1024;
constexpr std::uint64_t kRoundBytes = 1u << 20;
// Sets of files this large have their members read in parallel.
constexpr std::uint64_t kSideBySideFrom = 8u << 20;
// Sets of up to this many members are compared block by block with their
// files kept open; larger sets are hashed member by member, so the number of
// open files and of blocks held stays small however many sets are read at once.
constexpr std::size_t kOpenFilesPerSet = 16;
// Small sets are compared block by block; every member's block is held at
// once, so the blocks stay small.
constexpr std::uint64_t kCompareBlock = 128 * 1024;
// Paths looked at first in chunks of this many: small enough to share the
// work evenly, large enough that each chunk's folder stays open a while.
constexpr std::size_t kFirstLookChunk = 2048;
// Large enough for few system calls, small enough to stay in the core's cache
// between the copy and the digest.
constexpr std::size_t kBufferBytes = 256 * 1024;

struct Inode {
    std::uint32_t first_path = 0;  // the candidate read for it
    std::uint32_t links = 1;       // how many candidates are this inode (hard links)
    std::uint64_t size = 0;        // size on disk now, not the cached one
    Digest key{};                  // result of the latest probe
    std::optional<Digest> digest;  // whole-content digest, once known
};

// A fast 128-bit fingerprint of a probe block. Equal blocks give equal
// fingerprints, which is all a probe needs: a collision only means the files
// are hashed whole. Cheaper than SHA-256 on blocks that are mostly thrown away.
Digest fingerprint(std::span<const unsigned char> block) {
    auto fold = [](std::uint64_t x, std::uint64_t y) {
        std::uint64_t m = (x ^ std::rotl(y, 31)) * 0xBF58476D1CE4E5B9ull;
        return m ^ (m >> 29);
    };
    constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full, k3 = 0x165667B19E3779F9ull;
    std::uint64_t a = block.size(), b = ~block.size();
    std::size_t i = 0;
    for (; i + 16 <= block.size(); i += 16) {
        std::uint64_t x, y;
        std::memcpy(&x, block.data() + i, 8);
        std::memcpy(&y, block.data() + i + 8, 8);
        a += fold(x ^ (k1 + i), y ^ k2);
        b = (b ^ fold(y ^ (k3 + i), x ^ k1)) * k2;
    }
    unsigned char rest[16] = {};
    std::memcpy(rest, block.data() + i, block.size() - i);
    std::uint64_t x, y;
    std::memcpy(&x, rest, 8);
    std::memcpy(&y, rest + 8, 8);
    a = fold(a ^ x ^ k3, b ^ y ^ k1);
    b = fold(b ^ a, k2 ^ block.size());
    Digest d{};
    std::memcpy(d.data(), &a, 8);
    std::memcpy(d.data() + 8, &b, 8);
    return d;
}

// Sets of inodes whose content is equal as far as has been looked, all in
// one list (hundreds of thousands of small sets must not each allocate):
// set i is members[ends[i - 1], ends[i]).
struct InodeSets {
    std::vector<std::uint32_t> members;
    std::vector<std::size_t> ends;

    std::size_t count() const { return ends.size(); }
    std::span<const std::uint32_t> operator[](std::size_t i) const {
        std::size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::span(members).subspan(begin, ends[i] - begin);
    }
    void add(std::span<const std::uint32_t> set) {
        members.insert(members.end(), set.begin(), set.end());
        ends.push_back(members.size());
    }
};

class Sieve {
public:
    Sieve(const std::vector<const std::string*>& paths, const SettledCallback& settled, unsigned look_threads)
        : paths_(paths), settled_(settled), look_threads_(look_threads), inode_of_path_(paths.size(), kNoInode) {}

    CandidateDigests run() {
        digests_.resize(paths_.size());
        files_.resize(paths_.size());
        InodeSets sets = first_look();
        sets = refine(sets, [this](Inode& inode) { return probe_tail(inode); });
        hash_whole(sets);
        for (std::size_t p = 0; p < paths_.size(); ++p)
            if (inode_of_path_[p] != kNoInode) digests_[p] = inodes_[inode_of_path_[p]].digest;
        return {std::move(digests_), std::move(files_)};
    }

private:
    static constexpr std::uint32_t kNoInode = UINT32_MAX;
    // What a probe left an inode as.
    enum class Outcome { Keyed, Unreadable };

    void settle(const Inode& inode) { settled_(inode.links); }

    std::span<unsigned char> buffer() {
        auto& b = buffers_.local();
        if (b.empty()) b.resize(kBufferBytes);
        return b;
    }

    // What the first look learnt of a file larger than its first block.
    struct Opened {
        std::uint32_t path;
        ReadOnlyFile::Identity id;
        Digest key;  // the first block's fingerprint
    };

    // Opens every path once, side by side: its identity and size on disk,
    // and its first block. A file that fits in the block is hashed there and
    // then and settled: for small files that is all the reading there is (a
    // hard link of one is read again rather than looked up). A larger file
    // is keyed by the block's fingerprint; hard links among those are merged
    // into one inode, whose first path is the one read later, and the
    // inodes are grouped by size and key. Unreadable paths are settled here.
    // Only larger files are remembered past their look: for a set of small
    // files the look is all the work there is.
    InodeSets first_look() {
        // Each chunk's larger files in a list of its own, so that the lists
        // joined in chunk order keep the paths' order.
        const std::size_t chunks = (paths_.size() + kFirstLookChunk - 1) / kFirstLookChunk;
        std::vector<std::vector<Opened>> opened(chunks);
        // The digest's implementation is loaded on first use, which may open
        // files that it keeps: done here, on the process's own table.
        Sha256::of(nullptr, 0);
        run_on_private_descriptor_tables(chunks, look_threads_, [&](std::size_t c) {
            std::span<unsigned char> block = buffer().first(kProbeBlock);
            Sha256& sha = shas_.local();
            FolderHandle folder;
            std::size_t settled = 0;
            const std::size_t end = std::min(paths_.size(), (c + 1) * kFirstLookChunk);
            for (std::size_t i = c * kFirstLookChunk; i != end; ++i) {
                auto [dir_fd, name] = folder.of(*paths_[i]);
                auto file = ReadOnlyFile::open_at(dir_fd, name, ReadOnlyFile::Pattern::Sparse);
                Digest key;
                Look look = look_at(file, block, sha, key);
                if (look != Look::Unreadable) files_[i] = {file->identity().device, file->identity().inode};
                if (look == Look::Keyed)
                    opened[c].push_back({static_cast<std::uint32_t>(i), file->identity(), key});
                else
                    ++settled;
                if (look == Look::Hashed) digests_[i] = key;
            }
            if (settled) settled_(settled);
        });

        // A file with one name is its own inode; only files with several
        // names (hard links) need looking up among the others.
        std::map<std::pair<dev_t, ino_t>, std::uint32_t> linked;
        for (const std::vector<Opened>& chunk : opened)
            for (const Opened& look : chunk) {
                if (look.id.links > 1) {
                    auto [it, fresh] = linked.try_emplace({look.id.device, look.id.inode}, inodes_.size());
                    if (!fresh) {
                        ++inodes_[it->second].links;
                        inode_of_path_[look.path] = it->second;
                        continue;
                    }
                }
                inode_of_path_[look.path] = static_cast<std::uint32_t>(inodes_.size());
                Inode& inode = inodes_.emplace_back();
                inode.first_path = look.path;
                inode.size = look.id.size;
                inode.key = look.key;
            }
        opened = {};

        // Sets by size, in the order each size first occurs.
        std::unordered_map<std::uint64_t, std::uint32_t> set_of_size;
        std::vector<std::uint32_t> set_of_inode(inodes_.size());
        std::vector<std::size_t> sizes_count;
        for (std::uint32_t i = 0; i < inodes_.size(); ++i) {
            auto [it, fresh] = set_of_size.try_emplace(inodes_[i].size, static_cast<std::uint32_t>(sizes_count.size()));
            if (fresh) sizes_count.push_back(0);
            set_of_inode[i] = it->second;
            ++sizes_count[it->second];
        }
        InodeSets sets;
        sets.members.resize(inodes_.size());
        sets.ends.resize(sizes_count.size());
        std::size_t end = 0;
        for (std::size_t k = 0; k < sizes_count.size(); ++k) sets.ends[k] = end += sizes_count[k];
        std::vector<std::size_t> next(sizes_count.size());
        for (std::size_t k = 0; k < next.size(); ++k) next[k] = k == 0 ? 0 : sets.ends[k - 1];
        for (std::uint32_t i = 0; i < inodes_.size(); ++i) sets.members[next[set_of_inode[i]]++] = i;

        std::vector<Outcome> outcome(inodes_.size(), Outcome::Keyed);
        return split_by_key(sets, outcome);
    }

    // Candidates come folder by folder (in walk order): each is opened
    // through its folder, kept open while the next ones are in it, so the
    // kernel resolves one name per file instead of the whole path.
    class FolderHandle {
    public:
        FolderHandle() = default;
        FolderHandle(const FolderHandle&) = delete;
        FolderHandle& operator=(const FolderHandle&) = delete;
        ~FolderHandle() { close_folder(); }

        // The folder to open `path` in and the name to open there; the
        // path as it is where it has no folder part or the folder fails.
        std::pair<int, const char*> of(const std::string& path) {
            std::size_t slash = path.rfind('/');
            if (slash == std::string::npos || slash == 0) return {AT_FDCWD, path.c_str()};
            std::string_view folder(path.data(), slash);
            if (fd_ < -1 || folder != path_) {
                close_folder();
                path_.assign(folder);
                fd_ = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            }
            if (fd_ < 0) return {AT_FDCWD, path.c_str()};
            return {fd_, path.c_str() + slash + 1};
        }

    private:
        void close_folder() {
            if (fd_ >= 0) ::close(fd_);
            fd_ = -2;
        }
        std::string path_;
        int fd_ = -2;  // -2: none yet; -1: the folder failed to open
    };

    enum class Look { Unreadable, Hashed, Keyed };

    // Reads the first block of `file`. A file that fits in it is hashed:
    // `key` gets the whole content's digest. A larger one is keyed by the
    // block's fingerprint.
    Look look_at(const std::optional<ReadOnlyFile>& file, std::span<unsigned char> block, Sha256& sha, Digest& key) {
        if (!file) return Look::Unreadable;
        std::optional<std::size_t> got = file->read_at(0, block);
        if (!got) return Look::Unreadable;
        if (file->identity().size <= kProbeBlock && *got == file->identity().size) {  // the whole file
            sha.restart();
            sha.update(block.data(), *got);
            key = sha.finish();
            return Look::Hashed;
        }
        key = fingerprint(block.first(*got));
        return Look::Keyed;
    }

    // Drops from each set the inodes alike with no other inode (its hard
    // links are the same file, not copies). They are settled; so are inodes
    // whose digest is already known.
    InodeSets keep_alike(const InodeSets& sets) {
        InodeSets kept;
        std::size_t settled = 0;
        for (std::size_t s = 0; s < sets.count(); ++s) {
            std::span<const std::uint32_t> set = sets[s];
            if (set.size() == 1) {
                settled += inodes_[set[0]].links;
                continue;
            }
            bool done = std::all_of(set.begin(), set.end(), [&](auto i) { return inodes_[i].digest.has_value(); });
            if (done) {
                for (auto i : set) settled += inodes_[i].links;
                continue;
            }
            kept.add(set);
        }
        if (settled) settled_(settled);
        return kept;
    }

    // Splits every set by the key that `probe_one` gives its members.
    template <class ProbeOne>
    InodeSets refine(const InodeSets& sets, ProbeOne probe_one) {
        std::vector<std::uint32_t> work;
        for (std::size_t s = 0; s < sets.count(); ++s)
            if (sets[s].size() > 1) work.insert(work.end(), sets[s].begin(), sets[s].end());
        std::vector<Outcome> outcome(inodes_.size(), Outcome::Keyed);
        tbb::parallel_for(std::size_t{0}, work.size(),
                          [&](std::size_t k) { outcome[work[k]] = probe_one(inodes_[work[k]]); });
        return split_by_key(sets, outcome);
    }

    // Splits every set of more than one inode by its members' keys, keeping
    // their order; unreadable members are settled.
    InodeSets split_by_key(const InodeSets& sets, const std::vector<Outcome>& outcome) {
        InodeSets next;
        next.members.reserve(sets.members.size());
        std::vector<std::uint32_t> readable;
        for (std::size_t s = 0; s < sets.count(); ++s) {
            std::span<const std::uint32_t> set = sets[s];
            if (set.size() == 1) {
                next.add(set);
                continue;
            }
            readable.clear();
            bool all_hashed = true;
            for (auto i : set) {
                if (outcome[i] == Outcome::Unreadable) {
                    settle(inodes_[i]);
                } else {
                    readable.push_back(i);
                    all_hashed = all_hashed && inodes_[i].digest.has_value();
                }
            }
            if (all_hashed) {  // settled whole; the digests group them later
                next.add(readable);
                continue;
            }
            sort_by_key(readable);
            for (std::size_t lo = 0; lo < readable.size();) {
                std::size_t hi = lo + 1;
                while (hi < readable.size() && inodes_[readable[hi]].key == inodes_[readable[lo]].key) ++hi;
                next.add(std::span(readable).subspan(lo, hi - lo));
                lo = hi;
            }
        }
        return keep_alike(next);
    }

    // Sorts inodes (given in increasing order) by key, equal keys in their
    // order. Keys are digests or fingerprints, evenly spread: sorting by
    // their first eight bytes nearly always decides, and compares cheaply.
    void sort_by_key(std::vector<std::uint32_t>& set) const {
        struct Keyed {
            std::uint64_t prefix;
            std::uint32_t inode;
            bool operator<(const Keyed& o) const { return prefix != o.prefix ? prefix < o.prefix : inode < o.inode; }
        };
        std::vector<Keyed> keyed(set.size());
        for (std::size_t k = 0; k < set.size(); ++k) {
            std::memcpy(&keyed[k].prefix, inodes_[set[k]].key.data(), sizeof(std::uint64_t));
            keyed[k].inode = set[k];
        }
        if (keyed.size() > 4096)
            tbb::parallel_sort(keyed.begin(), keyed.end());
        else
            std::sort(keyed.begin(), keyed.end());
        for (std::size_t k = 0; k < set.size(); ++k) set[k] = keyed[k].inode;
        // Where the first eight bytes agree, the whole key decides.
        for (std::size_t lo = 0; lo < keyed.size();) {
            std::size_t hi = lo + 1;
            while (hi < keyed.size() && keyed[hi].prefix == keyed[lo].prefix) ++hi;
            if (hi - lo > 1)
                std::stable_sort(set.begin() + static_cast<std::ptrdiff_t>(lo),
                                 set.begin() + static_cast<std::ptrdiff_t>(hi),
                                 [&](auto a, auto b) { return inodes_[a].key < inodes_[b].key; });
            lo = hi;
        }
    }

    // Keys an inode by the fingerprint of its last block. Too small for a
    // tail probe to pay: all stay alike.
    Outcome probe_tail(Inode& inode) {
        if (inode.size <= kTailProbeFrom) {
            inode.key = {};
            return Outcome::Keyed;
        }
        auto file = ReadOnlyFile::open(*paths_[inode.first_path], ReadOnlyFile::Pattern::Sparse);
        if (!file) return Outcome::Unreadable;
        std::span<unsigned char> block = buffer().first(kProbeBlock);
        std::optional<std::size_t> got = file->read_at(inode.size - kProbeBlock, block);
        if (!got) return Outcome::Unreadable;
        inode.key = fingerprint(block.first(*got));
        return Outcome::Keyed;
    }

    // Hashes every set's members whole, the largest sets first. Each pool
    // thread takes the next set from one shared counter: split into ranges,
    // the largest sets would sit together in the first range and be read one
    // after the other by one thread while the others ran out of work.
    void hash_whole(const InodeSets& sets) {
        std::vector<std::size_t> order(sets.count());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        auto bytes = [&](std::size_t k) { return inodes_[sets[k].front()].size * sets[k].size(); };
        std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return bytes(a) > bytes(b); });
        std::atomic<std::size_t> next{0};
        const int threads = tbb::this_task_arena::max_concurrency();
        tbb::parallel_for(
            0, threads,
            [&](int) {
                for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < order.size();)
                    if (sets[order[k]].size() <= kOpenFilesPerSet)
                        compare_set_in_step(sets[order[k]]);
                    else
                        hash_set_in_step(sets[order[k]]);
            },
            tbb::simple_partitioner());
    }

    // Reads the members of a small set block by block, side by side, and
    // splits them by the blocks' bytes. Members still alike share one
    // running digest, so content found in several files is hashed once;
    // a member whose bytes no other member shares stops being read.
    void compare_set_in_step(std::span<const std::uint32_t> set) {
        struct Alike {
            std::vector<std::uint32_t> inodes;
            std::vector<ReadOnlyFile> files;
            Sha256 sha;
        };
        std::vector<Alike> classes(1);
        for (auto i : set) {
            auto file = ReadOnlyFile::open(*paths_[inodes_[i].first_path], ReadOnlyFile::Pattern::Sequential);
            if (!file) {
                settle(inodes_[i]);
                continue;
            }
            classes[0].inodes.push_back(i);
            classes[0].files.push_back(std::move(*file));
        }
        std::vector<unsigned char>& blocks = compare_buffers_.local();
        blocks.resize(kOpenFilesPerSet * kCompareBlock);
        auto block_of = [&](std::size_t slot) {
            return std::span(blocks).subspan(slot * kCompareBlock, kCompareBlock);
        };

        for (std::uint64_t offset = 0, step; !classes.empty(); offset += step) {
            step = std::clamp<std::uint64_t>(offset, kFirstRoundBytes, kCompareBlock);
            std::vector<Alike> next;
            for (Alike& c : classes) {
                // Split `c` by this block: each part keeps the slot of its first member's bytes.
                struct Part {
                    std::size_t slot;
                    std::size_t got;
                    Alike members;
                };
                std::vector<Part> parts;
                for (std::size_t m = 0; m < c.inodes.size(); ++m) {
                    std::span<unsigned char> block = block_of(m).first(step);
                    std::optional<std::size_t> got = c.files[m].read_at(offset, block);
                    if (!got) {
                        settle(inodes_[c.inodes[m]]);
                        continue;
                    }
                    auto same = std::find_if(parts.begin(), parts.end(), [&](const Part& p) {
                        return p.got == *got && std::memcmp(block_of(p.slot).data(), block.data(), *got) == 0;
                    });
                    if (same == parts.end()) same = parts.insert(parts.end(), Part{m, *got, {}});
                    same->members.inodes.push_back(c.inodes[m]);
                    same->members.files.push_back(std::move(c.files[m]));
                }
                for (std::size_t k = 0; k < parts.size(); ++k) {
                    Part& p = parts[k];
                    Alike& a = p.members;
                    if (a.inodes.size() == 1) {
                        settle(inodes_[a.inodes[0]]);  // unique content, however it ends
                        continue;
                    }
                    a.sha = k + 1 == parts.size() ? std::move(c.sha) : c.sha.copy();
                    a.sha.update(block_of(p.slot).data(), p.got);
                    if (p.got < step) {  // the end of the file
                        Digest d = a.sha.finish();
                        for (auto i : a.inodes) {
                            inodes_[i].digest = d;
                            settle(inodes_[i]);
                        }
                        continue;
                    }
                    next.push_back(std::move(a));
                }
            }
            classes = std::move(next);
        }
    }

    // Reads the members of one set round by round, and after
    // each round drops the members whose running digest no other member
    // shares: their content is unique, however it ends.
    void hash_set_in_step(std::span<const std::uint32_t> set) {
        struct Running {
            std::uint32_t inode;
            Sha256 sha;
            std::optional<ReadOnlyFile> file;
            ReadOnlyFile::Feed feed = ReadOnlyFile::Feed::ReachedEnd;
        };
        std::vector<Running> live;
        live.reserve(set.size());
        for (auto i : set) live.push_back({i, Sha256(), std::nullopt});

        const std::uint64_t size = inodes_[set.front()].size;
        // Large files are read side by side, reopened each round; small ones
        // one after the other, kept open while the set is small.
        const bool side_by_side = size >= kSideBySideFrom;
        const bool keep_open = !side_by_side && set.size() <= kOpenFilesPerSet;
        auto read_round = [&](Running& r, std::uint64_t offset, std::uint64_t end) {
            if (!r.file) {
                auto file = ReadOnlyFile::open(*paths_[inodes_[r.inode].first_path], ReadOnlyFile::Pattern::Sequential);
                if (!file) {
                    r.feed = ReadOnlyFile::Feed::Failed;
                    return;
                }
                r.file.emplace(std::move(*file));
            }
            r.feed = r.file->feed(r.sha, offset, end, buffer());
            if (!keep_open) r.file.reset();
        };

        for (std::uint64_t offset = 0, end; !live.empty(); offset = end) {
            end = offset + std::clamp(offset, kFirstRoundBytes, kRoundBytes);
            const bool last = end >= size;
            const std::uint64_t read_to = last ? kToEndOfFile : end;
            if (side_by_side) {
                tbb::parallel_for(std::size_t{0}, live.size(),
                                  [&](std::size_t k) { read_round(live[k], offset, read_to); });
            } else {
                for (Running& r : live) read_round(r, offset, read_to);
            }

            std::vector<Running> going;
            for (Running& r : live) {
                Inode& inode = inodes_[r.inode];
                if (r.feed == ReadOnlyFile::Feed::ReachedEnd) {
                    inode.key = r.sha.peek();
                    going.push_back(std::move(r));
                    continue;
                }
                if (r.feed == ReadOnlyFile::Feed::ReachedEof) inode.digest = r.sha.finish();
                settle(inode);
            }
            live = drop_unique(std::move(going));
        }
    }

    template <class Running>
    std::vector<Running> drop_unique(std::vector<Running> live) {
        std::unordered_map<Digest, std::size_t, DigestHash> members;
        for (const Running& r : live) ++members[inodes_[r.inode].key];
        std::vector<Running> kept;
        for (Running& r : live) {
            const Inode& inode = inodes_[r.inode];
            if (members[inode.key] == 1)
                settle(inode);
            else
                kept.push_back(std::move(r));
        }
        return kept;
    }

    const std::vector<const std::string*>& paths_;
    const SettledCallback& settled_;
    const unsigned look_threads_;
    std::vector<Inode> inodes_;
    std::vector<std::uint32_t> inode_of_path_;    // kNoInode for paths settled by their first look
    std::vector<std::optional<Digest>> digests_;  // per path: the answer
    std::vector<FileId> files_;                   // per path opened: its file
    tbb::enumerable_thread_specific<std::vector<unsigned char>> buffers_;
    tbb::enumerable_thread_specific<Sha256> shas_;
    tbb::enumerable_thread_specific<std::vector<unsigned char>> compare_buffers_;
};

}  // namespace

CandidateDigests digest_candidates(const std::vector<const std::string*>& paths, const SettledCallback& settled,
                                   unsigned look_threads) {
    return Sieve(paths, settled, look_threads).run();
}

}  // namespace larkhold
