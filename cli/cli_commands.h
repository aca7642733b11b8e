#pragma once

// cli/: vantrel-cli, a thin shell: arguments, files and streams in, results out, over command/, decode/
// and chart/. Never included by the libraries it uses.

#include <iosfwd>
#include <string>
#include <vector>

/// Exit codes of the command-line tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

/// `vantrel-cli decode [REPORT]...`: one JSON object per report and line. `args` are the arguments after
/// the subcommand's name; with none, reports are read from `in`, one per line.
int RunDecodeCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err);

/// `vantrel-cli plot [-C DIR] -o OUT [REPORT]`: the plot written as PNG, BMP or SVG.
int RunPlotCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

/// `vantrel-cli parse [--csv] [FILE]...`: every report of the files (bulletins or one report per line) read
/// in full and diagnosed, as JSON lines or CSV rows.
int RunParseCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

/// `vantrel-cli explain [REPORT]...`: each group of each report beside its meaning and diagnosis, for people.
int RunExplainCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);

/// `vantrel-cli chart [--area W,E,S,N] [--proj P] [--size WxH] [--stations FILE] -o OUT [FILE]...`: the
/// reports drawn as station models on a map.
int RunChartCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

/// `vantrel-cli monitor [--stations LIST] [--hours LIST] [--csv | --html OUT] [FILE]...`: the network's
/// ledger of received, missing, late, repeated and corrected reports per station and expected time.
int RunMonitorCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);
/// `vantrel-cli meteogram --station IIiii [--from T] [--to T] [--size WxH] -o OUT [--store FILE | FILE...]`:
/// one station's observations drawn over time in stacked panels.
int RunMeteogramCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                    std::ostream& err);

/// `vantrel-cli ingest [--store FILE] [--date YYYY-MM] PATH...`: every report of the files and folders stored
/// into the observation store, each file whole or not at all, one line per file on `out` once it is stored
/// for good, and a summary.
int RunIngestCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// `vantrel-cli watch [--store FILE] [--date YYYY-MM] DIR`: ingests the files of DIR, then each file written
/// or moved into it, until SIGINT or SIGTERM (exit 0).
int RunWatchCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
