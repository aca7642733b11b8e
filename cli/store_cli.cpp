#include <poll.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_support.h"
#include "cli/observation_source.h"
#include "cli/option_parser.h"
#include "store/inotify_events.h"
#include "store/observation_store.h"

namespace {

constexpr char kIngestPrefix[] = "vantrel-cli ingest: ";
constexpr char kIngestUsage[] =
    "Usage: vantrel-cli ingest [--store FILE] [--date YYYY-MM] PATH...\n"
    "Stores every report of the files into the observation store, each file whole or not at all. A\n"
    "folder is read with its subfolders, in order of name, but names that begin with '.'; gzip files are\n"
    "read as the text they hold. A report stored before (the same file name, place and text) is not\n"
    "stored again, so ingesting a file twice adds nothing. Writes one line per file once the file is in\n"
    "the store for good, and a summary; docs/store.md describes the store.\n"
    "\n"
    "  --store FILE    the store (default: $XDG_DATA_HOME/vantrel/observations.sqlite, made when missing)\n"
    "  --date YYYY-MM  the month of reports whose file name gives none (default: this month)\n"
    "  --help          show this text\n"
    "Exit status: 0 when every file was read and stored, 1 when a file could not be read or the store could\n"
    "not be opened or written, 2 on a usage error.\n";

constexpr char kWatchPrefix[] = "vantrel-cli watch: ";
constexpr char kWatchUsage[] =
    "Usage: vantrel-cli watch [--store FILE] [--date YYYY-MM] DIR\n"
    "Stores the reports of every file in DIR as 'vantrel-cli ingest' does, then of each file written or\n"
    "moved into DIR, as it arrives, one line per file. Names that begin with '.' are left alone: write a "
    "file\n"
    "under such a name and rename it when it is whole. Stops on SIGINT or SIGTERM with exit status 0.\n"
    "\n"
    "  --store FILE    the store (default: $XDG_DATA_HOME/vantrel/observations.sqlite, made when missing)\n"
    "  --date YYYY-MM  the month of reports whose file name gives none (default: the current one)\n"
    "  --help          show this text\n";

constexpr CommandText kIngest = {kIngestPrefix, kIngestUsage};
constexpr CommandText kWatch = {kWatchPrefix, kWatchUsage};
constexpr OptionRule kStoreOptions[] = {{"--store", OptionKind::Value},
                                        {"--date", OptionKind::LastValueWins}};

// What the options of ingest and watch chose.
struct StoreSetup {
    std::string store;
    std::optional<YearMonth> month;
};

std::variant<StoreSetup, int> readSetup(const ParsedOptions& options, const CommandText& command,
                                        std::ostream& err) {
    StoreSetup setup;
    if (const auto month = options.Value("--date")) {
        setup.month = ParseYearMonth(*month);
        if (!setup.month) {
            return ReportUsageError(err, command.prefix, "--date '" + *month + "' is no month: give YYYY-MM",
                                    command.usage);
        }
    }
    if (const auto store = options.Value("--store")) {
        setup.store = *store;
    } else {
        setup.store = DefaultStorePath();
        // The default's folder is ours to make; a store given by name goes where its folder already is.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(setup.store).parent_path(), ignored);
    }
    return setup;
}

// Counts over files, for the summary.
struct Totals {
    std::uint64_t files = 0;
    std::uint64_t unread = 0;
    std::uint64_t reports = 0;
    std::uint64_t added = 0;
};

// Ingests the files and writes the line of each once it is in the store for good, so that what the output
// says stored stays stored whatever happens next. `stop` is asked before each file. Throws StoreError when
// the store cannot be written.
void ingestFiles(ObservationStore& store, const std::vector<std::string>& files, const StoreSetup& setup,
                 Totals& totals, std::string_view prefix, std::ostream& out, std::ostream& err,
                 std::function<bool()> stop = {}) {
    IngestOptions options;
    options.month = setup.month;
    options.prefix = prefix;
    options.stop = std::move(stop);
    options.stored = [&](const std::string& file, const IngestCount& count) {
        ++totals.files;
        if (!count.read) {
            ++totals.unread;
            out << file << ": not stored: it could not be read to its end" << std::endl;
            return;
        }
        totals.reports += count.reports;
        totals.added += count.added;
        out << file << ": " << count.reports << (count.reports == 1 ? " report, " : " reports, ")
            << count.added << " new, " << count.reports - count.added << " already stored" << std::endl;
    };
    store.IngestFiles(files, options, err);
}

void writeSummary(std::ostream& out, const Totals& totals) {
    out << totals.files << (totals.files == 1 ? " file: " : " files: ") << totals.reports << " reports, "
        << totals.added << " new, " << totals.reports - totals.added << " already stored";
    if (totals.unread > 0) out << ", " << totals.unread << " not read";
    out << std::endl;
}

// Whether `file` is the store or one of SQLite's files beside it: a store kept in the folder it ingests is
// no input of its own.
bool isStoreFile(const std::filesystem::path& file, const std::string& store) {
    const std::string storeName = std::filesystem::path(store).filename().string();
    const std::string name = file.filename().string();
    // The names first: the folders are compared, at the cost of resolving them, only for a name that fits.
    if (name != storeName && name != storeName + "-wal" && name != storeName + "-shm" &&
        name != storeName + "-journal") {
        return false;
    }
    std::error_code error;
    const std::filesystem::path storeFolder = std::filesystem::weakly_canonical(store, error).parent_path();
    if (error) return false;
    const std::filesystem::path fileFolder = std::filesystem::weakly_canonical(file, error).parent_path();
    return !error && fileFolder == storeFolder;
}

// The files a PATH names: itself, or everything in the folder and its subfolders, in order of name, but
// what is hidden there (names that begin with '.': a version control folder, a file still being written)
// and the store's own files.
std::vector<std::string> filesOf(const std::string& path, const std::string& store) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) return {path};
    std::vector<std::string> files;
    for (auto it = std::filesystem::recursive_directory_iterator(
             path, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename().string().starts_with('.')) {
            if (it->is_directory(error)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(error) && !isStoreFile(it->path(), store))
            files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Blocks SIGINT and SIGTERM and reads them from a descriptor instead, so that a signal that comes while a
// file is being stored ends the watch after that file's transaction, never inside it.
class StopSignals {
  public:
    StopSignals() {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGINT);
        sigaddset(&m_signals, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &m_signals, &m_previous);
        m_fd = ::signalfd(-1, &m_signals, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals() {
        if (m_fd >= 0) ::close(m_fd);
        ::sigprocmask(SIG_SETMASK, &m_previous, nullptr);
    }
    int Fd() const { return m_fd; }
    /// Whether a signal is waiting, without waiting for one.
    bool Came() const {
        pollfd wait = {m_fd, POLLIN, 0};
        return ::poll(&wait, 1, 0) > 0;
    }
    /// Takes the signal that came, so that it is not delivered again when the mask is restored.
    void Take() const {
        signalfd_siginfo info{};
        while (::read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
    }

  private:
    sigset_t m_signals{};
    sigset_t m_previous{};
    int m_fd = -1;
};

class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int Get() const { return m_fd; }

  private:
    int m_fd;
};

// What a batch of inotify events asks for.
struct Arrivals {
    std::vector<std::string> names;
    bool rescan = false;  // events were lost: look at the whole folder again
    bool folderGone = false;
};

Arrivals readEvents(int fd) {
    Arrivals arrivals;
    ReadInotifyEvents(fd, [&arrivals](const inotify_event& event) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) arrivals.rescan = true;
        if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) arrivals.folderGone = true;
        if (event.len == 0 || (event.mask & IN_ISDIR) != 0) return;
        const std::string name(event.name);
        if (!name.starts_with('.')) arrivals.names.push_back(name);
    });
    return arrivals;
}

}  // namespace

int RunIngestCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = ReadOptions(args, kStoreOptions, kIngest, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const ParsedOptions& options = std::get<ParsedOptions>(parsed);
    if (options.operands.empty())
        return ReportUsageError(err, kIngestPrefix, "give the files or folders to ingest", kIngestUsage);
    const auto setup = readSetup(options, kIngest, err);
    if (const int* exitCode = std::get_if<int>(&setup)) return *exitCode;
    const StoreSetup& chosen = std::get<StoreSetup>(setup);

    Totals totals;
    try {
        ObservationStore store(chosen.store, ObservationStore::Access::ReadWrite);
        std::vector<std::string> files;
        for (const std::string& operand : options.operands) {
            for (std::string& file : filesOf(operand, chosen.store)) files.push_back(std::move(file));
        }
        ingestFiles(store, files, chosen, totals, kIngestPrefix, out, err);
    } catch (const StoreError& error) {
        err << kIngestPrefix << error.what() << '\n';
        if (totals.files > 0) writeSummary(out, totals);
        return kExitFailure;
    }
    writeSummary(out, totals);
    if (!out) return ReportOutputUnwritable(err, kIngestPrefix, std::strerror(errno));
    return totals.unread > 0 ? kExitFailure : kExitOk;
}

int RunWatchCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = ReadOptions(args, kStoreOptions, kWatch, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const ParsedOptions& options = std::get<ParsedOptions>(parsed);
    if (options.operands.size() != 1)
        return ReportUsageError(err, kWatchPrefix, "give the one folder to watch", kWatchUsage);
    const auto setup = readSetup(options, kWatch, err);
    if (const int* exitCode = std::get_if<int>(&setup)) return *exitCode;
    const StoreSetup& chosen = std::get<StoreSetup>(setup);
    const std::string folder = options.operands.front();

    const StopSignals stop;
    const Descriptor watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (stop.Fd() < 0 || watch.Get() < 0) {
        err << kWatchPrefix << "cannot watch '" << folder << "': " << std::strerror(errno) << '\n';
        return kExitFailure;
    }
    // Watched before the files already there are read, so that none arriving meanwhile is missed; one seen
    // twice is stored once.
    if (::inotify_add_watch(watch.Get(), folder.c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0) {
        err << kWatchPrefix << "cannot watch '" << folder << "': " << std::strerror(errno) << '\n';
        return kExitFailure;
    }

    Totals totals;
    try {
        ObservationStore store(chosen.store, ObservationStore::Access::ReadWrite);
        const auto ingestAll = [&] {
            std::vector<std::string> files;
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                if (!entry.path().filename().string().starts_with('.') && entry.is_regular_file(error) &&
                    !isStoreFile(entry.path(), chosen.store)) {
                    files.push_back(entry.path().string());
                }
            }
            std::sort(files.begin(), files.end());
            // A signal is answered between two files, not only after all of them.
            ingestFiles(store, files, chosen, totals, kWatchPrefix, out, err, [&] { return stop.Came(); });
        };
        ingestAll();
        std::array<pollfd, 2> waits = {{{stop.Fd(), POLLIN, 0}, {watch.Get(), POLLIN, 0}}};
        for (;;) {
            if (::poll(waits.data(), waits.size(), -1) < 0) {
                if (errno == EINTR) continue;
                err << kWatchPrefix << "cannot wait for files: " << std::strerror(errno) << '\n';
                return kExitFailure;
            }
            if ((waits[0].revents & POLLIN) != 0) {
                stop.Take();
                break;
            }
            if ((waits[1].revents & POLLIN) == 0) continue;
            const Arrivals arrivals = readEvents(watch.Get());
            std::vector<std::string> files;
            for (const std::string& name : arrivals.names) {
                const std::filesystem::path file = std::filesystem::path(folder) / name;
                if (!isStoreFile(file, chosen.store)) files.push_back(file.string());
            }
            ingestFiles(store, files, chosen, totals, kWatchPrefix, out, err, [&] { return stop.Came(); });
            if (arrivals.rescan) ingestAll();
            if (arrivals.folderGone) {
                err << kWatchPrefix << "the folder '" << folder << "' is gone\n";
                writeSummary(out, totals);
                return kExitFailure;
            }
        }
    } catch (const StoreError& error) {
        err << kWatchPrefix << error.what() << '\n';
        writeSummary(out, totals);
        return kExitFailure;
    }
    writeSummary(out, totals);
    return kExitOk;
}
