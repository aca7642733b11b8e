#include <malloc.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "bufr/bufr_input.h"
#include "cli/bufr_commands.h"
#include "cli/cli_commands.h"
#include "cli/cli_support.h"
#include "cli/draw_module.h"

namespace {

constexpr char kUsage[] =
    "Usage: vantrel-cli decode [REPORT]...\n"
    "       vantrel-cli decode --bulletins [FILE]...\n"
    "       vantrel-cli plot [-C DIR] -o OUT [REPORT]\n"
    "       vantrel-cli plot [-C DIR] --bulletins -o OUT [FILE]...\n"
    "       vantrel-cli parse [--csv] [SELECTION] [FILE]...\n"
    "       vantrel-cli explain [SELECTION] [REPORT | FILE]...\n"
    "       vantrel-cli bufr [--stations FILE] [--date YYYY-MM] [--centre N] [--per-bulletin] -o OUT "
    "FILE...\n"
    "       vantrel-cli compare [--json] [--date YYYY-MM] TAC BUFR\n"
    "       vantrel-cli chart [--area W,E,S,N] [--proj PROJ] [--size WxH] [--stations FILE] [-C DIR] "
    "[SELECTION] -o OUT [FILE]...\n"
    "       vantrel-cli meteogram --station IIiii [--from TIME] [--to TIME] [--size WxH] [-C DIR] -o OUT\n"
    "                             [--store FILE | FILE...]\n"
    "       vantrel-cli monitor [--stations LIST] [--hours LIST] [--from T] [--to T] [--csv | --html OUT]\n"
    "                           [--store FILE | FILE...]\n"
    "       vantrel-cli ingest [--store FILE] [--date YYYY-MM] PATH...\n"
    "       vantrel-cli watch [--store FILE] [--date YYYY-MM] DIR\n"
    "       vantrel-cli --help | --version\n"
    "\n"
    "decode     prints the decoded record of each SYNOP report as one JSON object per line\n"
    "plot       draws the report as a 200 x 200 station model into OUT (.png, .bmp or .svg)\n"
    "parse      reads every group of every report of GTS bulletins and diagnoses it: JSON lines or CSV\n"
    "explain    shows each group of a report beside its meaning and diagnosis\n"
    "bufr       writes SYNOP land reports as BUFR messages (every command also reads BUFR input)\n"
    "compare    compares SYNOP reports with BUFR subsets of the same stations and times, element by element\n"
    "chart      draws the observations of one time as station models on a map (.png, .svg or .pdf)\n"
    "meteogram  draws one station's observations over time (.png, .svg or .pdf)\n"
    "monitor    the network's ledger: per station and expected time, received or missing, how late, how\n"
    "           often, and what each correction changed\n"
    "ingest     stores the reports of files and folders in the observation store (SQLite)\n"
    "watch      stores the reports of each file that arrives in a folder, as it arrives\n"
    "SELECTION chooses observations by --station, --from, --to, --time and --date, or reads them from a\n"
    "store with --store FILE.\n"
    "With no REPORT, reports are read from standard input, one per line; with --bulletins and for the\n"
    "commands that read observations, the input may also be GTS bulletins.\n"
    "Run 'vantrel-cli COMMAND --help' for the options of a command.\n";

// A batch allocates and frees the same few hundred kilobytes (image, compressor state) for every report.
// Handing them back to the system each time makes every report fault its memory in afresh; keeping them
// in the heap is several times faster, and a batch's peak stays that of one report.
void keepFreedMemoryForReuse() {
    constexpr int kKeptBytes = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, kKeptBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptBytes);
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Reading a line must not first flush what is written: output goes out in blocks.
    std::cin.tie(nullptr);
    // A file that outgrows the size limit fails its write, which the tool reports, instead of killing it.
    std::signal(SIGXFSZ, SIG_IGN);
    keepFreedMemoryForReuse();
    // Every command that reads reports reads BUFR messages too.
    UseBufrForInputs();

    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";

    if (command == "--help" || command == "-h")
        return WriteAllOf(std::cout, std::cerr, "vantrel-cli: ", kUsage);
    if (command == "--version") {
        return WriteAllOf(std::cout, std::cerr,
                          "vantrel-cli: ", std::string("vantrel-cli ") + VANTREL_VERSION + "\n");
    }
    if (command == "decode") return RunDecodeCli(args, std::cin, std::cout, std::cerr);
    if (command == "parse") return RunParseCli(args, std::cin, std::cout, std::cerr);
    if (command == "explain") return RunExplainCli(args, std::cin, std::cout, std::cerr);
    if (command == "bufr") return RunBufrCli(args, std::cin, std::cout, std::cerr);
    if (command == "compare") return RunCompareCli(args, std::cin, std::cout, std::cerr);
    if (command == "ingest") return RunIngestCli(args, std::cout, std::cerr);
    if (command == "watch") return RunWatchCli(args, std::cout, std::cerr);
    if (command == "monitor") return RunMonitorCli(args, std::cin, std::cout, std::cerr);
    if (command == "plot" || command == "chart" || command == "meteogram")
        return RunDrawModule(argc, argv, std::cerr);
    return ReportUsageError(std::cerr, "vantrel-cli: ",
                            command.empty() ? "a command is needed" : "unknown command '" + command + "'",
                            kUsage);
}
