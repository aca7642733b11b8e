#include "bufr/bufr_input.h"

#include <cmath>
#include <optional>
#include <utility>

#include "bufr/bufr_reader.h"
#include "bufr/bufr_text.h"
#include "decode/report_decoder.h"
#include "report/binary_input.h"
#include "report/report_input.h"

namespace {

// The report of a line of SynopTextOf as the bulletin reader gives it back: without its archive stamp.
std::string reportTextOf(const std::string& line) {
    const std::size_t start = line.find("XX ");
    return start >= 2 && start != std::string::npos ? line.substr(start - 2) : line;
}

// The subset's position, when it gives a whole one on the globe.
std::optional<CarriedPosition> positionOf(const BufrSubset& subset) {
    const auto finite = [](const BufrValue& v) { return v && std::isfinite(*v); };
    if (!finite(subset.latitude) || !finite(subset.longitude) || std::fabs(*subset.latitude) > 90 ||
        std::fabs(*subset.longitude) > 180) {
        return std::nullopt;
    }
    CarriedPosition position{*subset.latitude, *subset.longitude, std::nullopt};
    if (finite(subset.stationHeight)) position.elevationM = *subset.stationHeight;
    return position;
}

}  // namespace

std::string BufrInputAsText(std::string_view input, std::vector<std::string>& notes,
                            std::vector<BufrSubset>* subsets, std::vector<BinaryReport>* reports) {
    std::string text;
    for (const BufrInputPiece& piece : ScanBufr(input, notes)) {
        const std::size_t offset = static_cast<std::size_t>(piece.bytes.data() - input.data());
        if (!piece.message) {
            text.append(piece.bytes);
            continue;
        }
        BufrMessageReading reading = ReadBufrMessage(piece.bytes);
        if (!reading.error.empty()) {
            notes.push_back("BUFR message at byte " + std::to_string(offset) + " not read: " + reading.error);
        }
        if (!reading.surface) continue;
        // Each report on a line of its own, apart from the text around the message.
        text += '\n';
        std::size_t number = 0;
        for (BufrSubset& subset : reading.subsets) {
            ++number;
            std::string line = SynopTextOf(subset);
            if (line.empty()) {
                notes.push_back("BUFR message at byte " + std::to_string(offset) + ", subset " +
                                std::to_string(number) + ": no station identifier, not read");
                continue;
            }
            text += line;
            text += '\n';
            if (reports != nullptr) reports->push_back({reportTextOf(line), positionOf(subset)});
            if (subsets != nullptr) subsets->push_back(std::move(subset));
        }
    }
    return text;
}

void UseBufrForInputs() {
    SetBinaryInputReader({LooksLikeBufr, [](std::string_view bytes, std::vector<std::string>& notes,
                                            std::vector<BinaryReport>& reports) {
                              return BufrInputAsText(bytes, notes, nullptr, &reports);
                          }});
}

std::vector<BufrObservation> ReadBufrObservations(std::string_view input, const std::string& name,
                                                  const DateContext& context,
                                                  std::vector<std::string>& notes) {
    std::vector<BufrSubset> subsets;
    std::vector<BinaryReport> reports;
    const std::string text = BufrInputAsText(input, notes, &subsets, &reports);
    std::vector<BufrObservation> observations;
    observations.reserve(subsets.size());
    DateContext dates = context;
    dates.fileReceipt = ReceiptTimeOfFileName(name);
    // Text reports around the messages (a file of GTS bulletins of both kinds) are no subsets and are
    // passed over.
    ReadReportArgument(text, name, [&](const BulletinReport& source) {
        const std::size_t next = observations.size();
        if (source.stray || next >= subsets.size() || source.text != reports[next].text) return true;
        BufrObservation& o = observations.emplace_back();
        o.subset = std::move(subsets[next]);
        o.observation.source = source;
        DecodeReport(source.text, o.observation.report);
        // The position and height the text of a land station has no place for.
        SynopReport& report = o.observation.report;
        if (o.subset.latitude && o.subset.longitude && !report.latitudeDeg.isReported()) {
            report.latitudeDeg = {ValueState::Reported, *o.subset.latitude};
            report.longitudeDeg = {ValueState::Reported, *o.subset.longitude};
        }
        if (o.subset.stationHeight && !report.elevationM.isReported()) {
            report.elevationM = {ValueState::Reported, *o.subset.stationHeight};
        }
        o.observation.version =
            ObservationVersionOf(source, o.observation.report, dates, observations.size() - 1);
        // A message's update sequence number counts its corrections as CCx does: 1 is CCA. A heading's BBB,
        // when the message came in a bulletin, says the same and stands.
        const int sequence = o.subset.updateSequence;
        if (sequence > 0 && sequence <= 26 &&
            o.observation.version.revision.kind == BulletinRevision::Original) {
            o.observation.version.revision = {BulletinRevision::Corrected,
                                              static_cast<char>('A' + sequence - 1)};
        }
        return true;
    });
    std::vector<ObservationVersion> versions;
    versions.reserve(observations.size());
    for (BufrObservation& o : observations) versions.push_back(std::move(o.observation.version));
    ResolveVersions(versions);
    for (std::size_t i = 0; i < versions.size(); ++i)
        observations[i].observation.version = std::move(versions[i]);
    return observations;
}
