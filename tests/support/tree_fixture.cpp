/*
 * Makes test trees on disk and walks them in a simple way to give a list that other walks can be
 * compared with. The TreeBuilder methods act on the disk at once and return the builder, so the
 * order of a chain is the order of creation. reference_walk() lists the root, following links
 * there, and hands the folders it keeps to walk_below(), which does not follow links. Both read
 * folders through list(), which leaves out entries it cannot name or examine.
 */
#include "support/tree_fixture.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/utf8.hpp"
#include "support/temp_dir.hpp"

namespace larkhold::testing {

TreeBuilder& TreeBuilder::file(const std::string& rel, std::size_t size) {
    write_file(path(rel), std::string(size, 'x'));
    return *this;
}

TreeBuilder& TreeBuilder::file_at(const std::string& rel, std::size_t size, long long mtime) {
    file(rel, size);
    set_mtime(path(rel), mtime);
    return *this;
}

TreeBuilder& TreeBuilder::folder(const std::string& rel) {
    make_dirs(path(rel));
    return *this;
}

// The target is not checked, so a link may dangle or point to something made later in the chain.
// An entry already at `rel` makes this throw.
TreeBuilder& TreeBuilder::link(const std::string& rel, const std::string& target) {
    std::filesystem::path p(path(rel));
    std::filesystem::create_directories(p.parent_path());
    if (::symlink(target.c_str(), p.c_str()) != 0) throw std::runtime_error("symlink failed: " + rel);
    return *this;
}

TreeBuilder& TreeBuilder::unreadable(const std::string& rel) {
    if (::chmod(path(rel).c_str(), 0) != 0) throw std::runtime_error("chmod failed: " + rel);
    return *this;
}

void build_awkward_tree(TreeBuilder& t, bool with_unreadable) {
    t.file("top.txt", 10)
        .file("Photo.JPG", 20)
        .file(kBadName, 3)
        .link("link_to_top", "top.txt")
        .link("link_to_docs", "docs")
        .link("broken", "missing")
        .file("docs/a.pdf", 100)
        .file("docs/.gitignore", 4)
        .file("docs/~$x.docx", 5)
        .file_at("docs/old.txt", 7, -86'400)
        .file("docs/" + kBadName, 2)
        .file("docs/deep/notes.md", 30)
        .link("docs/deep/link_deep", "../a.pdf")
        .link("docs/deep/loop", "..")
        .file("media/clip.MP4", 1000)
        .file("media/backup.tar.gz", 50)
        .folder("media/empty");
    // The file goes in first: once the folder has lost its permissions, a process other than root
    // could not create anything in it.
    if (with_unreadable) {
        t.file("locked/hidden.txt", 6);
        t.unreadable("locked");
    }
}

namespace {

struct Listed {
    std::string name;
    struct stat own;
};

std::vector<Listed> list(const std::string& dir) {
    std::vector<Listed> out;
    DIR* d = ::opendir(dir.c_str());
    // A folder that cannot be opened counts as empty, so the walk passes over it without an error.
    if (!d) return out;
    while (auto* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!is_valid_utf8(name)) continue;  // no exact path to list it under
        Listed l{name, {}};
        // lstat describes the link and not its target; walk_below() needs that to tell links from
        // real folders. An entry that vanished meanwhile is skipped.
        if (::lstat((dir + "/" + name).c_str(), &l.own) != 0) continue;
        out.push_back(l);
    }
    ::closedir(d);
    return out;
}

void walk_below(const std::string& dir, std::vector<std::string>& out) {
    for (const auto& e : list(dir)) {
        std::string p = dir + "/" + e.name;
        // A link is neither a folder nor a regular file here, so docs/deep/loop -> .. cannot send
        // the recursion round in circles.
        if (S_ISDIR(e.own.st_mode)) {
            walk_below(p, out);
        } else if (S_ISREG(e.own.st_mode)) {
            out.push_back(p);
        }
    }
}

}  // namespace

namespace {

// realpath allocates the result, hence the free; a path that cannot be resolved gives "".
std::string real_path(const std::string& path) {
    std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
    return real ? real.get() : "";
}

// One of the two real paths lies in the other (or they are one).
bool nested(const std::string& a, const std::string& b) {
    auto inside = [](const std::string& inner, const std::string& outer) {
        // The character after the prefix must be a slash, or the two must be equal: /t/docs/a lies
        // in /t/docs, but /t/docs2 does not, although it starts with the same text.
        return inner.starts_with(outer) && (inner.size() == outer.size() || inner[outer.size()] == '/');
    };
    return inside(a, b) || inside(b, a);
}

}  // namespace

std::vector<std::string> reference_walk(const std::string& root) {
    std::vector<std::string> files, folders;
    const std::string real_root = real_path(root);
    for (const auto& e : list(root)) {
        std::string p = root + "/" + e.name;
        struct stat target {};
        // stat follows links, so a link to a file counts as a file and a broken one is dropped
        // here.
        if (::stat(p.c_str(), &target) != 0) continue;
        if (S_ISDIR(target.st_mode)) {
            // link_to_docs resolves to the root's own docs and is skipped, or its files would be
            // listed twice. A link to a folder above the root is skipped too, since walking it
            // would come back to the root.
            if (S_ISLNK(e.own.st_mode) && nested(real_path(p), real_root)) continue;  // walked as the root's own
            folders.push_back(p);
        } else if (S_ISREG(target.st_mode)) {
            files.push_back(p);
        }
    }
    // Folders wait until the root has been read to its end, which puts the root's own files first.
    for (const auto& f : folders) walk_below(f, files);
    return files;
}

}  // namespace larkhold::testing
