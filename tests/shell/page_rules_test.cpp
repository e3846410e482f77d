/*
 * Checks the string rules that decide which URLs count as the application's page, where frames may
 * navigate, what a download may read and which file name it may have. The rules differ on purpose
 * in what they accept: the application's own page may be navigated to, but it is not a download
 * source.
 */
#include <gtest/gtest.h>

#include "shell/page_rules.hpp"

namespace larkhold::shell {
namespace {

TEST(PageRules, OnlyTheApplicationsOwnOriginIsItsPage) {
    for (const char* url : {"larkhold://localhost/", "larkhold://localhost/index.html",
                            "larkhold://localhost/index.html#/dashboard", kStartUrl})
        EXPECT_TRUE(is_app_url(url)) << url;
    for (const char* url : {"larkhold://localhost", "larkhold://localhost:8080/", "larkhold://localhost.evil.org/",
                            "larkhold://localhost@evil.org/", "larkhold://other/", "http://127.0.0.1:8000/x",
                            "https://localhost/", "about:blank", "data:text/html,x", "file:///index.html",
                            "blob:larkhold://localhost/0f1e", "Larkhold://localhost/", ""})
        EXPECT_FALSE(is_app_url(url)) << url;
}

TEST(PageRules, FramesLoadOnlyTheAppsPagesAndWhatThePageMade) {
    for (const char* url :
         {"larkhold://localhost/index.html#/report", "blob:larkhold://localhost/4b2c", "data:text/csv,%22Name%22"})
        EXPECT_TRUE(navigation_allowed(url)) << url;
    // A blob URL is judged by the origin written inside it, not by its scheme.
    for (const char* url :
         {"http://127.0.0.1:8000/", "https://example.org/", "file:///home/me/x.html", "about:blank",
          "blob:http://127.0.0.1:8000/4b2c", "javascript:alert(1)", "larkhold://localhost.evil.org/", ""})
        EXPECT_FALSE(navigation_allowed(url)) << url;
}

TEST(PageRules, DownloadsReadOnlyWhatThePageMade) {
    for (const char* url :
         {"blob:larkhold://localhost/4b2c1a90-7d1e-4c55-9e0f-1a2b3c4d5e6f", "data:text/csv;charset=utf-8,%22Name%22"})
        EXPECT_TRUE(download_source_allowed(url)) << url;
    for (const char* url : {"blob:http://127.0.0.1:8000/4b2c", "blob:larkhold://localhost.evil.org/4b2c",
                            "blob:null/4b2c", "https://example.org/larkhold_report.csv",
                            "larkhold://localhost/index.html", "file:///etc/passwd", "blob:", ""})
        EXPECT_FALSE(download_source_allowed(url)) << url;
}

TEST(PageRules, OnlyTheOfferedFileNames) {
    // The whole name has to match, so an added extension, a folder part or another case is
    // refused.
    EXPECT_TRUE(download_name_allowed("larkhold_report.csv"));
    for (const char* name :
         {"", "report.csv", "larkhold_report.csv.desktop", "../larkhold_report.csv", ".bashrc", "Larkhold_report.csv"})
        EXPECT_FALSE(download_name_allowed(name)) << name;
}

TEST(PageRules, TheTemporaryFileIsHiddenBesideTheTarget) {
    // mkstemp and its relatives need the six X at the very end, and the leading dot hides the file
    // in listings.
    EXPECT_EQ(download_temp_template("/home/me/Downloads/larkhold_report.csv"),
              "/home/me/Downloads/.larkhold_report.csv.XXXXXX");
    // In the root folder the slash has to stay, or the path would become relative.
    EXPECT_EQ(download_temp_template("/r.csv"), "/.r.csv.XXXXXX");
    EXPECT_EQ(download_temp_template("/home/me/Mes données/r é.csv"), "/home/me/Mes données/.r é.csv.XXXXXX");
}

}  // namespace
}  // namespace larkhold::shell
