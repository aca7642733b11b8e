#include "platform/error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/exceptions.h"

namespace {

TErrorBoxPresenter g_presenter = nullptr;

}  // namespace

void ShowErrorBox(const std::string& message) {
    const std::string text = ErrorBoxText(message);
    // The title is the application's display name: TApplication::SetTitle puts it there.
    const QString caption = QGuiApplication::applicationDisplayName();
    if (g_presenter != nullptr) {
        g_presenter(caption.toStdString(), text);
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    // Owned by the active window, if any, so that the window manager keeps the box above it.
    QMessageBox box(QMessageBox::Critical, caption, QString::fromStdString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

TErrorBoxPresenter SetErrorBoxPresenter(TErrorBoxPresenter presenter) {
    const TErrorBoxPresenter previous = g_presenter;
    g_presenter = presenter;
    return previous;
}
