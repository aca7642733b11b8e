#include "report/observation_input.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "decode/report_decoder.h"
#include "report/report_input.h"

ObservationVersion ObservationVersionOf(const BulletinReport& source, const SynopReport& report,
                                        const DateContext& context, std::uint64_t order) {
    ObservationVersion v;
    v.station = source.station;
    v.receivedAt = context.fileReceipt;
    if (source.origin.heading) v.revision = RevisionTagOf(source.origin.heading->amendment);
    v.nil = source.nil;
    v.textHash = ReportTextHash(source.text);
    v.order = order;
    if (report.day.isReported() && report.hour.isReported()) {
        const int minute = report.minute.isReported() ? report.minute.value : 0;
        v.observedAt = ObservationTimeOf(report.day.value, report.hour.value, minute,
                                         ArchiveStampTime(source.archiveStamp), context);
    }
    return v;
}

void TakeCarriedPosition(const BulletinReport& source, SynopReport& report) {
    if (!source.carriedPosition) return;
    const CarriedPosition& p = *source.carriedPosition;
    if (!report.latitudeDeg.isReported() && !report.longitudeDeg.isReported()) {
        report.latitudeDeg = {ValueState::Reported, p.latitudeDeg};
        report.longitudeDeg = {ValueState::Reported, p.longitudeDeg};
    }
    if (p.elevationM && !report.elevationM.isReported()) {
        report.elevationM = {ValueState::Reported, *p.elevationM};
    }
}

bool ForEachObservation(const std::vector<std::string>& inputs, std::istream& in, std::string_view prefix,
                        std::ostream& err, const DateContext& context, const ObservationTaker& take) {
    DateContext dates = context;
    std::string datedFile;
    bool firstReport = true;
    std::uint64_t order = 0;
    SynopReport report;
    return ReadReports(inputs, in, prefix, err, [&](const BulletinReport& source) {
        if (firstReport || source.origin.file != datedFile) {
            firstReport = false;
            datedFile = source.origin.file;
            dates.fileReceipt = ReceiptTimeOfFileName(datedFile);
        }
        DecodeReport(source.text, report);
        TakeCarriedPosition(source, report);
        take(source, report, ObservationVersionOf(source, report, dates, order++));
        return true;
    });
}

ObservationReading ReadObservations(const std::vector<std::string>& inputs, std::istream& in,
                                    std::string_view prefix, std::ostream& err, const DateContext& context) {
    ObservationReading reading;
    reading.allRead = ForEachObservation(
        inputs, in, prefix, err, context,
        [&](const BulletinReport& source, const SynopReport& report, ObservationVersion version) {
            reading.observations.push_back({source, report, std::move(version)});
        });
    std::vector<ObservationVersion> versions;
    versions.reserve(reading.observations.size());
    for (Observation& o : reading.observations) versions.push_back(std::move(o.version));
    ResolveVersions(versions);
    for (std::size_t i = 0; i < versions.size(); ++i)
        reading.observations[i].version = std::move(versions[i]);
    return reading;
}

bool ObservationQuery::Wants(std::string_view station, const std::optional<UtcTime>& observedAt) const {
    if (!stations.empty() && std::find(stations.begin(), stations.end(), station) == stations.end()) {
        return false;
    }
    if (!time && !from && !to) return true;
    if (!observedAt) return false;
    if (time && *observedAt != *time) return false;
    if (from && *observedAt < *from) return false;
    return !(to && *observedAt > *to);
}

void KeepWanted(std::vector<Observation>& observations, const ObservationQuery& query) {
    std::erase_if(observations, [&query](const Observation& o) {
        return !query.Wants(o.version.station, o.version.observedAt);
    });
}
