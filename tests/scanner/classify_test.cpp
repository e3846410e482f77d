/*
 * Checks the rules that turn a file name into a FileEntry and those that decide which folders a
 * scan leaves out. make_file_entry gets names with fixed listing data, categorize_extension gets
 * bare extensions, and should_skip_dir gets paths with at most one kind of rule switched on. Each
 * test is a table run through a loop, so a new rule needs only a new row.
 */
#include <gtest/gtest.h>

#include "scanner/classify.hpp"

using namespace larkhold;

TEST(Classify, FileEntryFieldsFromTheName) {
    // The extension is what follows the last dot, unless that dot comes first: ..x gives x,
    // .gitignore gives nothing. is_temp goes by the name, not the extension, so .tmp is temporary
    // with an empty extension and notes.tmp.txt is not. With ~$ and an invalid byte the name
    // becomes "", so the prefix is no longer seen and is_temp is false, while docx is still found.
    struct Case {
        std::string name;
        const char* entry_name;
        const char* extension;
        const char* category;
        bool is_temp;
    } cases[] = {
        {"Photo.JPG", "Photo.JPG", "jpg", "image", false},
        {"backup.tar.gz", "backup.tar.gz", "gz", "archive", false},
        {"README", "README", "", "other", false},
        {".gitignore", ".gitignore", "", "other", false},
        {"ends.", "ends.", "", "other", false},
        {"..x", "..x", "x", "other", false},
        {"Thumbs.db", "Thumbs.db", "db", "other", true},
        {"desktop.ini", "desktop.ini", "ini", "other", true},
        {".DS_Store", ".DS_Store", "", "other", true},
        {"~$budget.xlsx", "~$budget.xlsx", "xlsx", "document", true},
        {"~$", "~$", "", "other", true},
        {"notes.tmp.txt", "notes.tmp.txt", "txt", "document", false},
        {".tmp", ".tmp", "", "other", true},
        {"REPORT.TMP", "REPORT.TMP", "tmp", "other", true},
        {"server.LOG", "server.LOG", "log", "other", true},
        {"clip.Mp4", "clip.Mp4", "mp4", "video", false},
        {"song.FLAC", "song.FLAC", "flac", "audio", false},
        {"disk.ISO", "disk.ISO", "iso", "archive", false},
        // Unicode lower-casing of the extension; the name keeps its case.
        {"ÜBER.ÄBC", "ÜBER.ÄBC", "äbc", "other", false},
        {"~$ÄRGER.DOCX", "~$ÄRGER.DOCX", "docx", "document", true},
        {"DATEİ.TMP", "DATEİ.TMP", "tmp", "other", true},
        // Names that are not valid UTF-8: the name is "", a valid extension survives.
        {"bad\xff.JPG", "", "jpg", "image", false},
        {"bad.\xff", "", "", "other", false},
        {"~$\xff.docx", "", "docx", "document", false},
    };
    for (const auto& c : cases) {
        // Three different numbers, so a mix-up of size, modified and created would show. The path
        // has nothing to do with the name, which is passed on its own.
        FileEntry e = make_file_entry("/r/x", c.name, ListedData{7, 11, 13});
        EXPECT_EQ(e.name, c.entry_name) << c.name;
        EXPECT_EQ(e.extension, c.extension) << c.name;
        EXPECT_EQ(e.category, c.category) << c.name;
        EXPECT_EQ(e.is_temp, c.is_temp) << c.name;
        EXPECT_EQ(e.size, 7u);
        EXPECT_EQ(e.modified, 11);
        EXPECT_EQ(e.created, 13);
    }
}

TEST(Classify, EveryTableExtensionHasItsCategory) {
    // Lookup is by the exact lower-case extension without its dot. The last row holds near misses:
    // jp and jpgx do not match jpg, and JPG is other because lower-casing has to happen before the
    // call.
    struct Case {
        const char* category;
        std::vector<const char*> extensions;
    } cases[] = {
        {"image",
         {"jpg", "jpeg", "png", "gif", "bmp", "webp", "svg", "tif", "tiff", "heic", "heif", "raw", "cr2", "nef",
          "arw"}},
        {"video", {"mp4", "mkv", "avi", "mov", "wmv", "flv", "webm", "m4v", "3gp"}},
        {"audio", {"mp3", "wav", "flac", "aac", "ogg", "m4a", "wma"}},
        {"document",
         {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "txt", "md", "csv", "odt", "ods", "odp", "rtf"}},
        {"archive", {"zip", "rar", "7z", "tar", "gz", "bz2", "xz", "iso"}},
        {"other", {"", "jp", "jpgx", "JPG", "exe", "tmp"}},
    };
    for (const auto& c : cases)
        for (const char* ext : c.extensions) EXPECT_EQ(categorize_extension(ext), c.category) << ext;
}

TEST(Classify, ShouldSkipDir) {
    // The flags stand in the order system, hidden, temp, followed by the excluded fragments.
    ScanOptions none{false, false, false, {}};
    ScanOptions system{true, false, false, {}};
    ScanOptions temp{false, false, true, {}};
    ScanOptions hidden{false, true, false, {}};
    auto exclude = [](std::vector<std::string> fragments) { return ScanOptions{false, false, false, fragments}; };
    // System and temp rules compare the whole last folder name, ignoring case: windows matches,
    // Windows.old does not. Excluded fragments match anywhere in the path, also ignoring case and
    // with backslashes taken as slashes. So D:\Backups skips "D:/Backups old" as well, but not
    // D:/backup, which lacks the s. An empty fragment is part of any path and skips it; of several
    // fragments one match is enough.
    struct Case {
        const char* path;
        ScanOptions opts;
        bool skip;
    } cases[] = {
        {"/mnt/c/Windows", system, true},
        {"/mnt/c/Users/a/windows", system, true},
        {"/mnt/c/Program Files (x86)", system, true},
        {"/mnt/c/$Recycle.Bin", system, true},
        {"/mnt/c/Windows.old", system, false},
        {"/mnt/c/Windows", none, false},
        {"/home/a/AppData/Local/Temp", temp, true},
        {"/home/a/src/node_modules", temp, true},
        {"/home/a/src/.git", temp, true},
        {"/home/a/src/.GIT", temp, true},
        {"/home/a/src/git", temp, false},
        {"/home/a/.vscode", hidden, true},
        {"/home/a/.vscode", none, false},
        {"/home/a/vscode.", hidden, false},
        // A name that is not valid UTF-8 is "" for the name tests.
        {"/home/a/.\xff", hidden, false},
        {"D:/Backups", exclude({"D:\\Backups"}), true},
        {"D:/Backups old", exclude({"D:\\Backups"}), true},
        {"D:/backup", exclude({"D:\\Backups"}), false},
        {"/home/a/NODE_stuff/x", exclude({"node"}), true},
        {"/HOME/A/ÄRGER", exclude({"/home/a/ärger"}), true},
        {"/anything", exclude({""}), true},
        {"/home/a/keep", exclude({"zzz", "keep"}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(should_skip_dir(c.path, c.opts), c.skip) << c.path;
}
