#include "platform/application.h"

#include "platform/error_box.h"
#include "platform/exceptions.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TApplication::SetTitle(const QString& title) { setApplicationDisplayName(title); }

QString TApplication::Title() const { return applicationDisplayName(); }

void ShowCurrentException() {
    try {
        throw;
    } catch (const Exception& error) {
        ShowErrorBox(error.Message());
    } catch (...) {
        ShowErrorBox(std::string());
    }
}
