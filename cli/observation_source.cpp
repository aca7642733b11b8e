#include "cli/observation_source.h"

#include <cstdlib>
#include <ostream>

#include "observation/utc_time.h"
#include "store/observation_store.h"

std::vector<std::string> SplitCommaList(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        if (!item.empty()) items.emplace_back(item);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

namespace {

// A time option's value; a date alone at `to` means the end of that day.
std::optional<UtcTime> readTime(std::string_view text, bool endOfDay) {
    std::optional<UtcTime> time = ParseUtcTime(text);
    if (time && endOfDay && text.size() == 10) *time += std::chrono::days{1} - std::chrono::minutes{1};
    return time;
}

}  // namespace

std::variant<ObservationSelection, std::string> ReadObservationSelection(const ParsedOptions& options) {
    ObservationSelection selection;
    selection.store = options.Value("--store");
    selection.dates.now = CurrentUtcTime();
    if (const auto stations = options.Value("--station")) {
        selection.query.stations = SplitCommaList(*stations);
        if (selection.query.stations.empty()) return std::string("--station needs at least one station");
    }
    const auto timeOption = [&](std::string_view name, bool endOfDay,
                                std::optional<UtcTime>& into) -> std::optional<std::string> {
        const auto value = options.Value(name);
        if (!value) return std::nullopt;
        into = readTime(*value, endOfDay);
        if (!into) {
            return std::string(name) + " '" + *value +
                   "' is no time: give YYYY-MM-DD, YYYY-MM-DDTHH or YYYY-MM-DDTHH:MM (UTC)";
        }
        return std::nullopt;
    };
    if (auto error = timeOption("--from", false, selection.query.from)) return *error;
    if (auto error = timeOption("--to", true, selection.query.to)) return *error;
    if (options.Value("--time") == "all") {
        selection.allTimes = true;
    } else if (auto error = timeOption("--time", false, selection.query.time)) {
        return *error;
    }
    if (const auto month = options.Value("--date")) {
        selection.dates.userMonth = ParseYearMonth(*month);
        if (!selection.dates.userMonth) return "--date '" + *month + "' is no month: give YYYY-MM";
    }
    return selection;
}

std::string DefaultStorePath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : ".") + "/.local/share";
    }
    return base + "/vantrel/observations.sqlite";
}

ObservationReading LoadObservations(const ObservationSelection& selection,
                                    const std::vector<std::string>& inputs, std::istream& in,
                                    std::string_view prefix, std::ostream& err) {
    if (selection.store) {
        if (!inputs.empty()) {
            err << prefix << "give either --store or input files, not both: the store is read alone\n";
            return {false, {}};
        }
        try {
            const ObservationStore store(*selection.store, ObservationStore::Access::ReadOnly);
            return {true, store.Load(selection.query)};
        } catch (const StoreError& error) {
            err << prefix << error.what() << '\n';
            return {false, {}};
        }
    }
    ObservationReading reading = ReadObservations(inputs, in, prefix, err, selection.dates);
    KeepWanted(reading.observations, selection.query);
    return reading;
}

std::optional<std::vector<ObservationTimeCount>> LoadObservationTimes(const ObservationSelection& selection,
                                                                      std::string_view prefix,
                                                                      std::ostream& err) {
    try {
        const ObservationStore store(selection.store.value_or(DefaultStorePath()),
                                     ObservationStore::Access::ReadOnly);
        return store.ObservationTimes(selection.query);
    } catch (const StoreError& error) {
        err << prefix << error.what() << '\n';
        return std::nullopt;
    }
}
