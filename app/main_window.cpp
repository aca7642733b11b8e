#include "app/main_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QShortcut>
#include <limits>

#include "app/workbench_window.h"
#include "command/decode_command.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/controls.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int kClientWidth = 709;
constexpr int kClientHeight = 217;
// The window font is 11 pixels high, as the layout's pixel positions assume.
constexpr int kFontPixelHeight = 11;

}  // namespace

TForm1::TForm1(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Vantrel"));
    setFixedSize(kClientWidth, kClientHeight);
    QFont windowFont(SurfaceFontFamily());
    windowFont.setPixelSize(kFontPixelHeight);
    setFont(windowFont);

    // Created in the layout's order; the focus chain follows it, and the picture and the label take no
    // focus, so Tab moves between the button and the text box only.
    Image1 = new TImageView(this);
    Image1->setGeometry(8, 8, TImage::kWidth, TImage::kHeight);

    Label1 = new QLabel(QString::fromUtf8(kCreditLine), this);
    Label1->move(214, 195);
    Label1->adjustSize();

    Button1 = new TButton(QStringLiteral("Dekoduj"), this);
    Button1->setGeometry(214, 35, 178, 25);
    // Neither default nor auto-default: Enter in the text box must not press it.
    Button1->setAutoDefault(false);
    Button1->setDefault(false);

    Edit1 = new QLineEdit(QString::fromUtf8(kDefaultReport), this);
    Edit1->setGeometry(214, 8, 491, 21);
    // The text box sets no limit of its own; the decoder decides what it reads of a long text.
    Edit1->setMaxLength(std::numeric_limits<int>::max());

    setTabOrder(Button1, Edit1);
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this,
            [this] { DispatchEvent([this] { Button1Click(Button1); }); });
    // Bulletins open in the workbench, by drop or Ctrl+O; nothing of it shows here.
    setAcceptDrops(true);
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] {
        DispatchEvent([this] {
            const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("Open bulletins"));
            if (!files.isEmpty()) OpenWorkbench(files);
        });
    });
    DispatchEvent([this] { FormCreate(this); });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    DispatchEvent([&files] { OpenWorkbench(files); });
}

void TForm1::Button1Click(QObject*) {
    // The picture shows what the run drew, also when a symbol file ended it half-way.
    const auto repaint = qScopeGuard([this] { Image1->update(); });
    RunDecodeCommand(Image1->Picture(), Edit1->text());
}

void TForm1::FormCreate(QObject*) { Button1->click(); }
