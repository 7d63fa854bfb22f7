/*
 * Wraps the POSIX file calls for backslash paths, with Fd closing the descriptor on each way out
 * of a function.
 */
#include "shell/wholefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

std::string hostpath(const char *path) {
    std::string p(path);
    for (char &c : p)
        if (c == '\\') c = '/';
    return p;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

int32_t SHELL_LoadWhole(const char *path, std::vector<uint8_t> &bytes, uint32_t limit) {
    Fd f{open(hostpath(path).c_str(), O_RDONLY)};
    if (f.fd < 0) return 0;
    off_t size = lseek(f.fd, 0, SEEK_END);
    if (size < 0 || uint64_t(size) > limit || lseek(f.fd, 0, SEEK_SET) != 0) return 0;
    bytes.resize(size_t(size));
    size_t done = 0;
    // One read may return fewer bytes than asked, so it repeats until the measured size is
    // reached. An early end of file fails the load, and bytes then keeps its full length, partly
    // filled.
    while (done < bytes.size()) {
        ssize_t n = read(f.fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return 0;
        done += size_t(n);
    }
    return 1;
}

int32_t SHELL_ReadStart(const char *path, void *buffer, uint32_t size) {
    Fd f{open(hostpath(path).c_str(), O_RDONLY)};
    if (f.fd < 0) return -1;
    ssize_t n = read(f.fd, buffer, size);
    // A failed read answers 0, the same as an empty file.
    return n < 0 ? 0 : int32_t(n);
}

int32_t SHELL_WriteStart(const char *path, const void *buffer, uint32_t size) {
    Fd f{open(hostpath(path).c_str(), O_WRONLY | O_CREAT, 0644)};
    if (f.fd < 0) return 0;
    return write(f.fd, buffer, size) == ssize_t(size) ? 1 : 0;
}
