#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_commands.h"

/// What one run of a command-line command gave.
struct CliResult {
    int exitCode;
    std::string out;
    std::string err;
};

using CliCommand = int (*)(const std::vector<std::string>&, std::istream&, std::ostream&, std::ostream&);

/// Runs the command with `input` as its standard input and captures both output streams.
inline CliResult runCli(CliCommand command, const std::vector<std::string>& args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = command(args, in, out, err);
    return {exitCode, out.str(), err.str()};
}
