// Fuzzes the EXIF reader: each input is the whole content of one image file.
// The reader opens files by path, so the input goes into an in-memory file
// that it opens through /proc/self/fd.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "exif_reader/exif_date.hpp"
#include "exif_reader/exif_time.hpp"

namespace {

int input_file() {
    static const int fd = [] {
        int made = ::memfd_create("exif-fuzz-input", MFD_CLOEXEC);
        if (made < 0) std::abort();
        return made;
    }();
    return fd;
}

void write_input(const std::uint8_t* data, std::size_t size) {
    const int fd = input_file();
    if (::ftruncate(fd, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_input(data, size);
    static const std::string path = "/proc/self/fd/" + std::to_string(input_file());
    if (auto date = larkhold::read_exif_date(path)) (void)larkhold::exif::parse_exif_time(*date);
    return 0;
}
