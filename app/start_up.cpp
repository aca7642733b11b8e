#include "app/start_up.h"

#include <QIcon>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "app/main_window.h"
#include "platform/application.h"

QIcon ApplicationIcon() {
    static constexpr std::array kSizes{16, 24, 32, 48, 64, 96, 128, 192, 256};
    QIcon icon;
    for (const int size : kSizes) {
        icon.addFile(QStringLiteral(":/icons/vantrel-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

int RunApplication(int argc, char** argv) {
    // Declared outside the handler so that the error box below still has its application, and the window
    // goes before the application that it belongs to.
    std::optional<TApplication> application;
    std::unique_ptr<TForm1> form;
    try {
        application.emplace(argc, argv);
        // Qt gives every top-level window a task-bar entry of its own, so the main window carries its
        // caption there without a hidden application window in between.
        application->SetTitle(QStringLiteral("Vantrel"));
        application->setWindowIcon(ApplicationIcon());
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        form->show();
        // The exit code is 0 whatever the loop returns.
        application->exec();
    } catch (...) {
        ShowCurrentException();
    }
    Form1 = nullptr;
    form.reset();
    return 0;
}
