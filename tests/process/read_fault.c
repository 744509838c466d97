/* A read() that fails part-way, preloaded into the compiler by the tests:
 * it stands in for a disk that returns an I/O error in the middle of a file.
 *
 *   RAVLIN_READ_FAULT_FILE=<path>  the file whose reads fail
 *   RAVLIN_READ_FAULT_AFTER=<n>    bytes delivered before reads fail with EIO
 *
 * The file is recognised by device and inode, whatever name opened it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static ssize_t (*real_read)(int, void*, size_t);
static struct stat faulty;
static int have_faulty;
static size_t delivered;
static size_t limit;

__attribute__((constructor)) static void set_up(void)
{
    const char* file = getenv("RAVLIN_READ_FAULT_FILE");
    const char* after = getenv("RAVLIN_READ_FAULT_AFTER");
    real_read = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    have_faulty = file != NULL && after != NULL && stat(file, &faulty) == 0;
    limit = after != NULL ? (size_t)strtoull(after, NULL, 10) : 0;
}

static int is_faulty(int fd)
{
    struct stat status;
    return have_faulty && fstat(fd, &status) == 0 && status.st_dev == faulty.st_dev
           && status.st_ino == faulty.st_ino;
}

ssize_t read(int fd, void* buffer, size_t size)
{
    if (!is_faulty(fd)) {
        return real_read(fd, buffer, size);
    }
    if (delivered >= limit) {
        errno = EIO;
        return -1;
    }
    if (size > limit - delivered) {
        size = limit - delivered;
    }
    const ssize_t count = real_read(fd, buffer, size);
    if (count > 0) {
        delivered += (size_t)count;
    }
    return count;
}
