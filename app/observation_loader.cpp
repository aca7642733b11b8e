#include "app/observation_loader.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// Progress is told at most this often, so that a folder of many small files does not flood the event loop.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

}  // namespace

ObservationLoader::ObservationLoader() {
    // One reading at a time: they come back in order, and the readers (ecCodes among them) are never
    // used by two threads at once.
    m_pool.setMaxThreadCount(1);
}

ObservationLoader::~ObservationLoader() {
    CancelAll();
    m_pool.waitForDone();
}

void ObservationLoader::Start(ObservationRequest request, bool replaces) {
    if (replaces) {
        for (Reading& reading : m_waiting) reading.cancel->store(true);
    }
    Reading reading{m_nextId++, replaces, std::make_shared<std::atomic<bool>>(false)};
    m_waiting.push_back(reading);
    QObject* context = &m_context;
    m_pool.start([this, context, reading, request = std::move(request)] {
        using Clock = std::chrono::steady_clock;
        Clock::time_point told{};
        const ReadProgress progress = [&](std::size_t done, std::size_t total) {
            const Clock::time_point now = Clock::now();
            if (done != total && now - told < kProgressInterval) return;
            told = now;
            QMetaObject::invokeMethod(
                context, [this, id = reading.id, done, total] { progressed(id, done, total); },
                Qt::QueuedConnection);
        };
        auto batch = std::make_shared<ObservationBatch>();
        if (!reading.cancel->load()) *batch = ReadObservationBatch(request, reading.cancel.get(), progress);
        QMetaObject::invokeMethod(
            context, [this, id = reading.id, batch] { finished(id, batch); }, Qt::QueuedConnection);
    });
}

void ObservationLoader::CancelAll() {
    for (Reading& reading : m_waiting) reading.cancel->store(true);
}

bool ObservationLoader::Replacing() const {
    return std::any_of(m_waiting.begin(), m_waiting.end(),
                       [](const Reading& reading) { return reading.replaces && !reading.cancel->load(); });
}

void ObservationLoader::progressed(std::uint64_t id, std::size_t done, std::size_t total) {
    const auto at = std::find_if(m_waiting.begin(), m_waiting.end(),
                                 [id](const Reading& reading) { return reading.id == id; });
    if (at == m_waiting.end() || at->cancel->load()) return;
    if (onProgress) onProgress(done, total);
}

void ObservationLoader::finished(std::uint64_t id, std::shared_ptr<ObservationBatch> batch) {
    const auto at = std::find_if(m_waiting.begin(), m_waiting.end(),
                                 [id](const Reading& reading) { return reading.id == id; });
    if (at == m_waiting.end()) return;
    const Reading reading = *at;
    m_waiting.erase(at);
    if (!reading.cancel->load() && !batch->cancelled && onRead) onRead(std::move(*batch), reading.replaces);
    if (m_waiting.empty() && onIdle) onIdle();
}
