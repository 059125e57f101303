// files.cpp -- opening the data files, and replacing a file whole without ever leaving it cut short.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

int ModeAccessFile(const char* path, int) {
    struct stat info;
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return access(path, R_OK) == 0 ? 1 : 0;
}

FILE* WaitAccessFile(const char* path, int mode) {
    if (!path) return nullptr;
    return std::fopen(path, mode == 0 ? "rb" : "wb");
}

bool WriteFileAtomically(const char* path, const char* contents, size_t length) {
    if (!path || !*path) return false;
    std::string temporary = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = true;
    size_t written = 0;
    while (ok && written < length) {
        ssize_t n = write(fd, contents + written, length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += (size_t)n;
    }
    // A file someone can read: mkstemp makes it private to its owner.
    if (ok) ok = fchmod(fd, 0644) == 0;
    if (ok) ok = fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (ok) ok = std::rename(temporary.c_str(), path) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    std::string folder(path);
    size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
