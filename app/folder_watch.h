#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

/// Tells of files arriving in folders and the folders under them: a file once its writer has closed it,
/// or once it is moved in, so that a file is never read half written. Hidden names (a leading '.', as a
/// file still being written often has) are passed over, as the folder's search passes them over.
class FolderWatch {
  public:
    FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch();

    /// Watches `folder` and every folder under it. False when it cannot be watched.
    bool Add(const std::string& folder);
    /// Watches nothing any more.
    void Clear();
    /// The folders given to Add, as given.
    const std::vector<std::string>& Folders() const { return m_roots; }

    /// Told, on the thread that made the watch, of the files that arrived (each the folder's path joined with
    /// the file's, as the folder's search writes it); `rescan` asks for the folders to be searched again,
    /// because a folder arrived or the system lost events.
    std::function<void(std::vector<std::string> files, bool rescan)> onArrivals;

  private:
    void watchTree(const std::string& folder);
    void readEvents();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<int, std::string> m_folders;  // inotify's watch descriptor, and the folder it watches
    std::vector<std::string> m_roots;
};
