#pragma once

#include <unistd.h>

/// Owns a file descriptor of the system, so that it is closed on every path, errors included.
class FileDescriptor {
  public:
    /// Takes `fd`, or nothing when it is negative (a failed open).
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }

    int Get() const { return m_fd; }
    /// Closes it now, to learn whether that worked (for a file written to); 0 or the system's -1.
    int Close() {
        const int result = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return result;
    }

  private:
    int m_fd;
};
