#include "platform/bitmap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/bmp_file.h"
#include "platform/exceptions.h"
#include "platform/file_descriptor.h"

namespace {

/// Far above any symbol; a larger file is not read at all.
constexpr std::size_t kMaxBmpFileBytes = 64u << 20;

[[noreturn]] void throwCannotOpen(const std::string& path, int error) {
    std::error_code ignored;
    std::filesystem::path full = std::filesystem::absolute(path, ignored);
    if (full.empty()) full = path;
    throw EFOpenError("Cannot open file \"" + full.lexically_normal().string() + "\". " +
                      std::strerror(error));
}

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    // Opened without blocking: a named pipe or a device at a symbol's path must not stall the plot waiting
    // for a writer. Only a regular file can hold a bitmap; anything else is refused before it is read.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0) throwCannotOpen(path, errno);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) throwCannotOpen(path, errno);
    if (S_ISDIR(status.st_mode)) throwCannotOpen(path, EISDIR);
    if (!S_ISREG(status.st_mode)) throw EInvalidGraphic("Bitmap image is not valid");

    // The size from fstat is only a first guess (a growing file can tell otherwise); reading stops at the
    // end of the file or one byte past the bound.
    std::vector<std::uint8_t> bytes;
    const auto expected = static_cast<std::size_t>(status.st_size);
    if (expected > kMaxBmpFileBytes) throw EInvalidGraphic("Bitmap image is not valid");
    bytes.resize(expected + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > kMaxBmpFileBytes) throw EInvalidGraphic("Bitmap image is not valid");
            bytes.resize(std::min(bytes.size() * 2 + 4096, kMaxBmpFileBytes + 1));
        }
        const ssize_t got = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw EReadError("Stream read error");
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

void TBitmap::LoadFromFile(const std::string& path) {
    m_image = QImage();
    m_fileName.clear();
    const std::vector<std::uint8_t> bytes = readWholeFile(path);
    m_image = DecodeBmp(bytes.data(), bytes.size());
    m_fileName = path;
}
