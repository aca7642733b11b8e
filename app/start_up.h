#pragma once

#include <QStringList>

class QIcon;

/// The application icon in its nine sizes, 16 to 256 pixels square.
QIcon ApplicationIcon();

/// What the command line asks the program to show.
struct StartUpRequest {
    /// Files and folders to open in the workbench; empty: the main window alone.
    QStringList files;
    /// A store given with --store: the workbench opens it.
    QString store;
    /// What is wrong with the command line, for standard error; empty when nothing.
    QString problem;
};

/// Reads the arguments after the program's name (Qt's own already taken out): FILE..., --store FILE, and
/// "--" before files whose names begin with '-'.
StartUpRequest ReadStartUpArguments(const QStringList& arguments);

/// The start-up sequence: application object, title, icon, then either the main window (which plots the
/// default report while still hidden) or, when files are given, the workbench with them; then the event
/// loop until the last window is closed. Any error that escapes is shown in the error box. Returns 0 in
/// every case but a command-line error (2).
int RunApplication(int argc, char** argv);
