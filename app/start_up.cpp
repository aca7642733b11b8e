#include "app/start_up.h"

#include <QIcon>
#include <QString>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/main_window.h"
#include "app/workbench_window.h"
#include "platform/application.h"

QIcon ApplicationIcon() {
    static constexpr std::array kSizes{16, 24, 32, 48, 64, 96, 128, 192, 256};
    QIcon icon;
    for (const int size : kSizes) {
        icon.addFile(QStringLiteral(":/icons/vantrel-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

StartUpRequest ReadStartUpArguments(const QStringList& arguments) {
    StartUpRequest request;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument == QLatin1String("--store")) {
            if (i + 1 >= arguments.size()) {
                request.problem = QStringLiteral("--store needs a file");
                return request;
            }
            request.store = arguments[++i];
        } else if (options && argument.startsWith(QLatin1String("--store="))) {
            request.store = argument.mid(8);
        } else if (options && argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-")) {
            request.problem = QStringLiteral("unknown option '%1'").arg(argument);
            return request;
        } else {
            request.files << argument;
        }
    }
    if (!request.store.isEmpty() && !request.files.isEmpty()) {
        request.problem = QStringLiteral("give either --store or files, not both");
    }
    return request;
}

int RunApplication(int argc, char** argv) {
    // Declared outside the handler so that the error box below still has its application, and the window
    // goes before the application that it belongs to.
    std::optional<TApplication> application;
    std::unique_ptr<TForm1> form;
    try {
        application.emplace(argc, argv);
        QStringList arguments = application->arguments();
        if (!arguments.isEmpty()) arguments.removeFirst();
        const StartUpRequest request = ReadStartUpArguments(arguments);
        if (!request.problem.isEmpty()) {
            std::fprintf(stderr, "vantrel: %s\nUsage: vantrel [FILE... | --store FILE]\n",
                         qPrintable(request.problem));
            return 2;
        }
        // Qt gives every top-level window a task-bar entry of its own, so the main window carries its
        // caption there without a hidden application window in between.
        application->SetTitle(QStringLiteral("Vantrel"));
        application->setWindowIcon(ApplicationIcon());
        if (!request.store.isEmpty()) {
            // The workbench knows a store by its content, as it opens one from File > Open.
            OpenWorkbench({request.store});
        } else if (request.files.isEmpty()) {
            form = std::make_unique<TForm1>();
            Form1 = form.get();
            form->show();
        } else {
            OpenWorkbench(request.files);
        }
        // The exit code is 0 whatever the loop returns.
        application->exec();
    } catch (...) {
        ShowCurrentException();
    }
    Form1 = nullptr;
    form.reset();
    delete CurrentWorkbench();
    return 0;
}
