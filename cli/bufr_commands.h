#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "observation/station_table.h"

/// `vantrel-cli bufr [--stations FILE] [--date YYYY-MM] [--centre N] [--per-bulletin] -o OUT FILE...`: the
/// land reports of the files as BUFR messages.
int RunBufrCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

/// `vantrel-cli compare [--json] TAC BUFR`: the reports of a text file and the subsets of a BUFR file paired
/// by station and time, element by element. Exit 0 when they agree, 1 when they differ.
int RunCompareCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);

/// The shipped station table (data/stations.tsv) with `extra` laid over it. A table that cannot be read is
/// named on `err` after `prefix`, and `ok` is false; the shipped one may be missing.
StationTable LoadStationsForBufr(const std::optional<std::string>& extra, std::ostream& err,
                                 std::string_view prefix, bool& ok);
