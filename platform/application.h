#pragma once

#include <QApplication>
#include <QString>

/// The application object: Qt's, plus the application title that captions the error boxes.
class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);

    void SetTitle(const QString& title);
    QString Title() const;
};

/// Shows the exception being handled in the error box: an Exception with its message, any other thrown
/// value as a box without text. Call it only from inside a catch block.
void ShowCurrentException();

/// Runs an event handler the way the event loop does: whatever leaves the handler is shown in the error box
/// and goes no further, so the loop goes on. Every handler of ours runs through here because Qt's own code
/// must never be unwound by an exception.
template <class Handler>
void DispatchEvent(Handler&& handler) {
    try {
        handler();
    } catch (...) {
        ShowCurrentException();
    }
}
