#pragma once
// Builds awkward folder trees at test time: nested folders, links to files
// and folders (also deeper down), a link loop, an unreadable folder, names
// that are not valid UTF-8, upper-case extensions, dot files, Office lock
// files and files dated before 1970.
#include <cstdint>
#include <string>
#include <vector>

namespace larkhold::testing {

class TreeBuilder {
public:
    explicit TreeBuilder(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }
    // root() joined with a relative path ("" gives the root).
    std::string path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }

    // A file of `size` bytes; parent folders are made as needed.
    TreeBuilder& file(const std::string& rel, std::size_t size = 1);
    // The same with a modification time (seconds since 1970, may be negative).
    TreeBuilder& file_at(const std::string& rel, std::size_t size, long long mtime);
    TreeBuilder& folder(const std::string& rel);
    // A symbolic link at `rel` whose content is `target` (as given, relative
    // targets stay relative).
    TreeBuilder& link(const std::string& rel, const std::string& target);
    // Takes every permission away from a folder (restored when the
    // temporary folder is removed).
    TreeBuilder& unreadable(const std::string& rel);

private:
    std::string root_;
};

// The names every awkward tree uses; `kBadName` is not valid UTF-8.
inline const std::string kBadName = "bad\xff\xfe.JPG";

// Fills `root` with every awkward case:
//   top.txt, Photo.JPG, link_to_top -> top.txt, link_to_docs -> docs (a
//   link into the tree, whose files a scan lists under docs/ only),
//   broken -> missing, docs/{a.pdf, .gitignore, ~$x.docx, old.txt (1969),
//   deep/{notes.md, link_deep -> ../a.pdf, loop -> ..}}, kBadName at the top
//   and in docs, media/{clip.MP4, backup.tar.gz, empty/}, and, when
//   `with_unreadable`, locked/{hidden.txt} without permissions.
void build_awkward_tree(TreeBuilder& t, bool with_unreadable);

// The files a plain one-thread depth-first walk finds under `root`, in the
// scan's order: the files directly in root (links to files included), then
// each top-level folder (links to folders outside the root included) depth
// first, links below the top level neither entered nor listed, names that
// are not valid UTF-8 left out with all below them.
std::vector<std::string> reference_walk(const std::string& root);

}  // namespace larkhold::testing
