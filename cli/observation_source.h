#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/option_parser.h"
#include "report/observation_input.h"
#include "store/observation_store.h"

/// The options that choose observations, for every command that reads them:
/// --store FILE, --station LIST, --from TIME, --to TIME, --time TIME, --date YYYY-MM.
inline constexpr std::array<OptionRule, 6> kObservationOptions = {{
    {"--store", OptionKind::Value},
    {"--station", OptionKind::LastValueWins},
    {"--from", OptionKind::LastValueWins},
    {"--to", OptionKind::LastValueWins},
    {"--time", OptionKind::LastValueWins},
    {"--date", OptionKind::LastValueWins},
}};

/// A command's own options followed by kObservationOptions, for ReadOptions.
template <std::size_t N>
constexpr std::array<OptionRule, N + kObservationOptions.size()> WithObservationOptions(
    const std::array<OptionRule, N>& own) {
    std::array<OptionRule, N + kObservationOptions.size()> all{};
    for (std::size_t i = 0; i < N; ++i) all[i] = own[i];
    for (std::size_t i = 0; i < kObservationOptions.size(); ++i) all[N + i] = kObservationOptions[i];
    return all;
}

/// The help lines of those options, for a command's usage text (a literal, so that usage texts can be
/// joined with it at compile time).
#define VANTREL_OBSERVATION_OPTIONS_HELP                                                                   \
    "  --store FILE      read the observations from a store (see 'vantrel-cli ingest') instead of files\n" \
    "  --station LIST    only these stations (IIiii or call signs, separated by commas)\n"                 \
    "  --from TIME       only observations at or after TIME (2023-01-17, 2023-01-17T12, ...T12:30)\n"      \
    "  --to TIME         only observations at or before TIME (a date alone: to the end of that day)\n"     \
    "  --time TIME       only observations at exactly TIME\n"                                              \
    "  --date YYYY-MM    the month of reports whose file name and line give none (default: this month)\n"
inline constexpr char kObservationOptionsHelp[] = VANTREL_OBSERVATION_OPTIONS_HELP;

/// The items of a list given as "a,b,c"; empty items are dropped.
std::vector<std::string> SplitCommaList(std::string_view text);

/// What the observation options chose.
struct ObservationSelection {
    std::optional<std::string> store;
    ObservationQuery query;
    /// The month for reports without one of their own, and the current time.
    DateContext dates;
    /// "--time all": every time, one after another (for the commands that draw one time).
    bool allTimes = false;
};

/// Reads the observation options of `options`. A bad value gives the usage error's message.
std::variant<ObservationSelection, std::string> ReadObservationSelection(const ParsedOptions& options);

/// The store to use: `--store FILE` as given, or $XDG_DATA_HOME/vantrel/observations.sqlite (with
/// ~/.local/share when XDG_DATA_HOME is unset or not absolute).
std::string DefaultStorePath();

/// The observations the selection asks for, with their versions resolved: from the store when one is
/// given (read-only; then no input may be given), else from the inputs (files, "-" or none for `in`), read
/// in full. Messages go to `err` after `prefix`; allRead is false when an input (or the store) could not be
/// read.
ObservationReading LoadObservations(const ObservationSelection& selection,
                                    const std::vector<std::string>& inputs, std::istream& in,
                                    std::string_view prefix, std::ostream& err);

/// The observation times in the store (`--store`, or the default store) that the selection's query wants, in
/// order, each with its number of stations: for a chart that draws the time with the most stations. Nothing,
/// with the message on `err` after `prefix`, when the store cannot be read.
std::optional<std::vector<ObservationTimeCount>> LoadObservationTimes(const ObservationSelection& selection,
                                                                      std::string_view prefix,
                                                                      std::ostream& err);
