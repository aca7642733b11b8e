#include "app/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "store/inotify_events.h"

namespace {

namespace fs = std::filesystem;

// A file is taken when its writer closes it or when it is moved in: the ways a complete file arrives.
// A folder made or moved in is searched, as files may be in it before its own watch starts.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR;

bool isHidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

}  // namespace

FolderWatch::FolderWatch() = default;

FolderWatch::~FolderWatch() { Clear(); }

bool FolderWatch::Add(const std::string& folder) {
    if (m_fd < 0) {
        m_fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (m_fd < 0) return false;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { readEvents(); });
    }
    const std::size_t before = m_folders.size();
    watchTree(folder);
    if (m_folders.size() == before) return false;
    m_roots.push_back(folder);
    return true;
}

void FolderWatch::Clear() {
    m_notifier.reset();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_folders.clear();
    m_roots.clear();
}

void FolderWatch::watchTree(const std::string& folder) {
    const int descriptor = ::inotify_add_watch(m_fd, folder.c_str(), kFolderEvents);
    if (descriptor < 0) return;
    m_folders[descriptor] = folder;
    std::error_code error;
    const auto options = fs::directory_options::skip_permission_denied;
    for (auto it = fs::recursive_directory_iterator(folder, options, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_directory(error)) continue;
        if (isHidden(it->path().filename().string())) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string path = it->path().string();
        const int inner = ::inotify_add_watch(m_fd, path.c_str(), kFolderEvents);
        if (inner >= 0) m_folders[inner] = path;
    }
}

void FolderWatch::readEvents() {
    std::vector<std::string> files;
    bool rescan = false;
    ReadInotifyEvents(m_fd, [&](const inotify_event& event) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) rescan = true;
        if ((event.mask & IN_IGNORED) != 0) m_folders.erase(event.wd);
        const auto folder = m_folders.find(event.wd);
        if (event.len == 0 || folder == m_folders.end()) return;
        const std::string name(event.name);
        if (isHidden(name)) return;
        const std::string path = (fs::path(folder->second) / name).string();
        if ((event.mask & IN_ISDIR) != 0) {
            if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                watchTree(path);
                rescan = true;
            }
        } else if ((event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) {
            files.push_back(path);
        }
    });
    if ((!files.empty() || rescan) && onArrivals) onArrivals(std::move(files), rescan);
}
