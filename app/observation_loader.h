#pragma once

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/observation_set.h"

/// Reads for the workbench away from its thread, one reading at a time in the order asked, and hands each
/// result back on the thread that made the loader (through its event loop), so that the window answers
/// while files and stores are read.
class ObservationLoader {
  public:
    ObservationLoader();
    ObservationLoader(const ObservationLoader&) = delete;
    ObservationLoader& operator=(const ObservationLoader&) = delete;
    /// Stops what is being read and waits for the reading thread to let go of it.
    ~ObservationLoader();

    /// Reads after what is waiting. A reading that `replaces` first stops every reading not finished yet:
    /// their results are dropped, as they belong to what is being replaced.
    void Start(ObservationRequest request, bool replaces);
    /// Stops every reading; none of them hands anything back.
    void CancelAll();
    /// Readings not finished yet.
    bool Busy() const { return !m_waiting.empty(); }
    /// Whether a reading that replaces the set is among them.
    bool Replacing() const;

    /// Told of the reading under way: steps done of all (0 of 0 while the files are being searched).
    std::function<void(std::size_t done, std::size_t total)> onProgress;
    /// Told of each reading finished and not stopped, in the order they were asked for.
    std::function<void(ObservationBatch batch, bool replaces)> onRead;
    /// Told when the last reading waiting has finished or been stopped.
    std::function<void()> onIdle;

  private:
    struct Reading {
        std::uint64_t id = 0;
        bool replaces = false;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    void finished(std::uint64_t id, std::shared_ptr<ObservationBatch> batch);
    void progressed(std::uint64_t id, std::size_t done, std::size_t total);

    // Owns the queued calls back: they go when the loader goes.
    QObject m_context;
    QThreadPool m_pool;
    std::vector<Reading> m_waiting;
    std::uint64_t m_nextId = 1;
};
