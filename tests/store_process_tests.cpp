// vantrel-cli ingest and watch run as the programs they are, in child processes: killed, starved of disk,
// stopped by signals.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "store/observation_store.h"
#include "tests/store_test_support.h"
#include "tests/test_files.h"

namespace {

constexpr int kReportsPerFile = 20;

// A vantrel-cli started with its output in files; `fileSizeLimit` > 0 limits the size of every file it
// writes, so that a write past it fails as on a full disk (SIGXFSZ is ignored by the tool).
class Child {
  public:
    Child(const std::vector<std::string>& args, const std::string& out, const std::string& err,
          rlim_t fileSizeLimit = 0) {
        m_pid = ::fork();
        if (m_pid != 0) return;
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        if (fileSizeLimit > 0) {
            const struct rlimit limit = {fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv;
        std::string program = VANTREL_CLI;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (m_pid > 0 && !m_waited) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
    }

    void Signal(int signal) const { ::kill(m_pid, signal); }
    // The exit status, or 128 + the signal that ended it.
    int Wait() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_waited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    pid_t m_pid = -1;
    bool m_waited = false;
};

int lineCount(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return 0;
    return static_cast<int>(linesOf(readFile(path)).size());
}

// Waits up to 30 s for the condition; false when it never held.
template <class Condition>
bool waitFor(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// `count` bulletin files of kReportsPerFile reports each, of stations of their own, numbered from `first`.
void writeBulletins(const std::string& folder, int count, int first = 0) {
    std::filesystem::create_directories(folder);
    for (int i = first; i < first + count; ++i) {
        const int hour = i % 4 * 6;
        writeText(folder + "/" + syntheticFileName(i, hour),
                  syntheticBulletin(10000 + i * kReportsPerFile % 80000, kReportsPerFile, hour));
    }
}

// Every file in the store holds all its reports; returns how many files it holds.
std::size_t expectEveryFileWhole(const std::string& store) {
    const ObservationStore reading(store, ObservationStore::Access::ReadOnly);
    EXPECT_EQ(reading.CheckIntegrity(), "ok");
    const std::vector<StoredFile> files = reading.Files();
    for (const StoredFile& file : files) EXPECT_EQ(file.reports, kReportsPerFile) << file.name;
    EXPECT_EQ(reading.ReportCount(), files.size() * kReportsPerFile);
    return files.size();
}

// The files a run's output says it stored, each line "PATH: N reports, ..." naming one, are all in the
// store: a line is written only once its file is there for good.
void expectEveryFileToldIsStored(const std::string& output, const std::string& store) {
    const ObservationStore reading(store, ObservationStore::Access::ReadOnly);
    std::vector<std::string> stored;
    for (const StoredFile& file : reading.Files()) stored.push_back(file.name);
    for (const std::string& line : linesOf(output)) {
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos || line.find(" reports, ", colon) == std::string::npos) continue;
        const std::string name = std::filesystem::path(line.substr(0, colon)).filename().string();
        EXPECT_NE(std::find(stored.begin(), stored.end(), name), stored.end()) << line;
    }
}

TEST(IngestProcess, KilledMidwayLeavesEveryFileWholeOrAbsentAndIsCompletedByTheNext) {
    const TempFolder folder;
    const std::string input = folder / "in";
    const std::string store = folder / "s.sqlite";
    constexpr int kFiles = 2000;
    writeBulletins(input, kFiles);

    {
        Child ingest({"ingest", "--store", store, input}, folder / "out1", folder / "err1");
        ASSERT_TRUE(waitFor([&] { return lineCount(folder / "out1") >= 200; })) << readFile(folder / "err1");
        ingest.Signal(SIGKILL);
        EXPECT_EQ(ingest.Wait(), 128 + SIGKILL);
    }
    const std::size_t stored = expectEveryFileWhole(store);
    EXPECT_GE(stored, 200u);
    EXPECT_LT(stored, static_cast<std::size_t>(kFiles)) << "the ingest ended before it was killed";
    expectEveryFileToldIsStored(readFile(folder / "out1"), store);

    Child again({"ingest", "--store", store, input}, folder / "out2", folder / "err2");
    EXPECT_EQ(again.Wait(), 0) << readFile(folder / "err2");
    EXPECT_EQ(expectEveryFileWhole(store), static_cast<std::size_t>(kFiles));
    const std::vector<std::string> lines = linesOf(readFile(folder / "out2"));
    ASSERT_EQ(lines.size(), kFiles + 1u);
    EXPECT_EQ(lines.back(), "2000 files: 40000 reports, " + std::to_string(40000 - stored * kReportsPerFile) +
                                " new, " + std::to_string(stored * kReportsPerFile) + " already stored");
}

TEST(IngestProcess, AFullDiskFailsClearlyAndKeepsWhatWasCommitted) {
    const TempFolder folder;
    const std::string first = folder / "first";
    const std::string rest = folder / "rest";
    const std::string store = folder / "s.sqlite";
    writeBulletins(first, 5);
    writeBulletins(rest, 400, 5);

    Child committed({"ingest", "--store", store, first}, folder / "out1", folder / "err1");
    ASSERT_EQ(committed.Wait(), 0) << readFile(folder / "err1");
    const auto size = static_cast<rlim_t>(std::filesystem::file_size(store));

    Child starved({"ingest", "--store", store, rest}, folder / "out2", folder / "err2", size + 64 * 1024);
    EXPECT_EQ(starved.Wait(), 1);
    const std::string err = readFile(folder / "err2");
    EXPECT_TRUE(err.starts_with("vantrel-cli ingest: cannot write the store '" + store + "': ")) << err;
    EXPECT_TRUE(err.find("File too large") != std::string::npos ||
                err.find("disk is full") != std::string::npos)
        << err;
    EXPECT_EQ(linesOf(err).size(), 1u) << err;

    const std::size_t stored = expectEveryFileWhole(store);
    EXPECT_GE(stored, 5u);
    EXPECT_LT(stored, 405u);
    expectEveryFileToldIsStored(readFile(folder / "out2"), store);
    // The files stored before are all there.
    const ObservationStore reading(store, ObservationStore::Access::ReadOnly);
    std::vector<std::string> names;
    for (const StoredFile& file : reading.Files()) names.push_back(file.name);
    for (const std::string& file : sortedFiles(first)) {
        const std::string name = std::filesystem::path(file).filename().string();
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }

    Child again({"ingest", "--store", store, rest}, folder / "out3", folder / "err3");
    EXPECT_EQ(again.Wait(), 0) << readFile(folder / "err3");
    EXPECT_EQ(expectEveryFileWhole(store), 405u);
}

TEST(WatchProcess, StoresAFileMovedInAndStopsCleanlyOnSigterm) {
    const TempFolder folder;
    const std::string watched = folder / "in";
    writeBulletins(watched, 1);
    // Kept in the folder it watches: its own files, written all the time, are no input.
    const std::string store = watched + "/s.sqlite";
    const std::string there = sortedFiles(watched).front();

    Child watch({"watch", "--store", store, watched}, folder / "out", folder / "err");
    const auto storeHolds = [&](std::size_t files) {
        try {
            return ObservationStore(store, ObservationStore::Access::ReadOnly).Files().size() == files;
        } catch (const StoreError&) {
            return false;  // not made yet
        }
    };
    ASSERT_TRUE(waitFor([&] { return storeHolds(1); })) << readFile(folder / "err");

    // Written under a hidden name, which watch leaves alone, and renamed when whole.
    const std::string name = syntheticFileName(7, 12);
    writeText(watched + "/.partial", syntheticBulletin(20000, kReportsPerFile, 12));
    std::filesystem::rename(watched + "/.partial", watched + "/" + name);
    ASSERT_TRUE(waitFor([&] { return storeHolds(2); })) << readFile(folder / "err");

    watch.Signal(SIGTERM);
    EXPECT_EQ(watch.Wait(), 0) << readFile(folder / "err");
    EXPECT_EQ(readFile(folder / "err"), "");
    EXPECT_EQ(linesOf(readFile(folder / "out")),
              (std::vector<std::string>{there + ": 20 reports, 20 new, 0 already stored",
                                        watched + "/" + name + ": 20 reports, 20 new, 0 already stored",
                                        "2 files: 40 reports, 40 new, 0 already stored"}));
    EXPECT_EQ(expectEveryFileWhole(store), 2u);
}

}  // namespace
