#pragma once

// app/: the window and its start-up, a thin shell over command/. Depends on command/ and platform/'s
// widgets; holds no logic of its own beyond wiring the text box to the command.

#include <QWidget>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QObject;
class TButton;
class TImageView;

/// The main window: the plot picture, the report text box, the button that runs the decode command and the
/// credit label, laid out at fixed pixel positions in a window that cannot be resized.
class TForm1 : public QWidget {
  public:
    /// Creates the window and its controls, still hidden, then fires its creation event: the default report
    /// is plotted before the window is first shown. An error of that first run is shown in the error box and
    /// creation goes on.
    explicit TForm1(QWidget* owner = nullptr);

    TImageView* Image1 = nullptr;
    TButton* Button1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;

    void Button1Click(QObject* Sender);
    void FormCreate(QObject* Sender);

  protected:
    // Files dropped on the window open in the workbench; the window itself shows nothing of it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

/// The main window, once the application has created it.
extern TForm1* Form1;
