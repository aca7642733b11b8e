#include "cli/draw_module.h"

#include <QGuiApplication>
#include <iostream>
#include <string>
#include <vector>

#include "bufr/bufr_input.h"
#include "cli/cli_commands.h"

extern "C" __attribute__((visibility("default"))) int VantrelCliDrawMain(int argc, char** argv) {
    if (argc < 2) return kExitUsage;
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    // The module has its own copy of the readers: it reads BUFR as the tool does.
    UseBufrForInputs();
    // Text needs the font machinery of a GUI application, but the tool never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tool reports its own errors; Qt's notes about the session (no runtime directory and the like) would
    // only be noise on the standard error of a batch run.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << '\n';
    });
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    if (command == "plot") return RunPlotCli(args, std::cin, std::cout, std::cerr);
    if (command == "meteogram") return RunMeteogramCli(args, std::cin, std::cout, std::cerr);
    return RunChartCli(args, std::cin, std::cout, std::cerr);
}
