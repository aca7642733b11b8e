#pragma once

class QIcon;

/// The application icon in its nine sizes, 16 to 256 pixels square.
QIcon ApplicationIcon();

/// The start-up sequence: application object, title, icon, the main window (which plots the default report
/// while still hidden), then the event loop until the window is closed. Any error that escapes is shown in
/// the error box. Returns 0 in every case.
int RunApplication(int argc, char** argv);
