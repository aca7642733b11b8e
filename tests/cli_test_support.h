#pragma once

#include <cerrno>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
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

/// A stream buffer that fails as a device does: every read as from a directory (the stream turns bad), every
/// write as to a full disk. Each failure leaves the system's reason in errno, as a real one would.
class FailingBuffer : public std::streambuf {
  protected:
    int_type underflow() override {
        errno = EISDIR;
        throw std::runtime_error("read failed");  // the stream catches it and turns bad
    }
    int_type overflow(int_type) override {
        errno = ENOSPC;
        return traits_type::eof();
    }
};

/// Runs the command with standard input, output or both failing.
inline CliResult runCliFailing(CliCommand command, const std::vector<std::string>& args, bool inputFails,
                               bool outputFails) {
    FailingBuffer failing;
    std::istringstream goodIn;
    std::istream badIn(&failing);
    std::ostringstream goodOut;
    std::ostream badOut(&failing);
    std::ostringstream err;
    const int exitCode = command(args, inputFails ? badIn : static_cast<std::istream&>(goodIn),
                                 outputFails ? badOut : static_cast<std::ostream&>(goodOut), err);
    return {exitCode, goodOut.str(), err.str()};
}
