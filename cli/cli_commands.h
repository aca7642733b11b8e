#pragma once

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
