// SEQ_SOURCE_FILE: opening a source and reading it to its end, or failing.
#include "seq_source_file.h"

#include "seq_diagnostics.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

SEQ_SOURCE_FILE::~SEQ_SOURCE_FILE() { close(); }

void SEQ_SOURCE_FILE::resolve(const std::string& name) { m_target = SEQ_FILE_TARGET(name); }

bool SEQ_SOURCE_FILE::open()
{
    close();
    m_fd = ::open(name().c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        return false;
    }
    struct stat status;
    if (fstat(m_fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close();
        return false;
    }
    m_size_hint = S_ISREG(status.st_mode) && status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    return true;
}

size_t SEQ_SOURCE_FILE::read(char* buffer, size_t size)
{
    RAVLIN_CHECK(is_open());
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, size);
        if (count >= 0) {
            return static_cast<size_t>(count);
        }
        if (errno != EINTR) {
            fail("Cannot read " + quoted(name()));
        }
    }
}

void SEQ_SOURCE_FILE::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
