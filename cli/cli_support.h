#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Writes a text (help, version) to `out` and makes sure it arrived: a text that cannot be written (a full
/// disk, a closed pipe) is reported on `err` after `prefix` and gives exit code 1 rather than 0.
int WriteAllOf(std::ostream& out, std::ostream& err, std::string_view prefix, std::string_view text);

/// "cannot write the output" on `err` after `prefix`, with the system's reason after a colon when there is
/// one. Returns the exit code of a failure.
int ReportOutputUnwritable(std::ostream& err, std::string_view prefix, std::string_view reason);

/// "cannot write 'PATH': REASON" on `err` after `prefix`: a file of the tool's own (a plot, a chart).
void ReportFileUnwritable(std::ostream& err, std::string_view prefix, std::string_view path,
                          std::string_view reason);

/// A usage error: the message on `err` after `prefix`, then the command's usage text. Returns the exit code
/// of a usage error.
int ReportUsageError(std::ostream& err, std::string_view prefix, std::string_view message,
                     std::string_view usage);

/// Refuses REPORT arguments that look like one report whose groups the shell split up, because it was not
/// quoted: more than one argument, the first of them a bare MiMiMjMj group (AAXX, BBXX or OOXX). Reports
/// that as a usage error and returns true when it refuses them.
bool RefusedAsUnquotedReport(const std::vector<std::string>& reports, std::ostream& err,
                             std::string_view prefix, std::string_view usage);

/// "1200x900" (or "1200X900"): a picture's width and height, both whole positive numbers, or nothing. The
/// caller checks them against its own limits.
std::optional<std::pair<int, int>> ParsePixelSize(std::string_view text);

/// The folder the tool's symbols (res/) and data (data/) are installed in, when the working directory has
/// no res/ of its own: share/vantrel beside the tool's bin/ folder, or else the installation's configured
/// data folder. Nothing when the working directory has res/, or when neither holds res/.
std::optional<std::string> InstalledDataDirectoryUnlessHere();

/// The folder to read res/ and data/ from: `directory` (-C) when given, else the current directory when it
/// has res/, else where the tool is installed; an empty path stands for the current directory.
std::filesystem::path DataRoot(const std::optional<std::string>& directory = std::nullopt);
