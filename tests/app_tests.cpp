// The main window and the start-up sequence, driven through Qt's own input path, on the offscreen platform
// and in a bare X server alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/start_up.h"
#include "command/decode_command.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/error_box.h"
#include "platform/exceptions.h"
#include "platform/image.h"

namespace {

constexpr char kOtherReport[] =
    "AAXX 01061 03772 11/62 /2304 10012 21003 39874 49972 56011 60081 70222 8/500=";

/// One application object for the whole process, made on first use, so that the start-up tests below can
/// run RunApplication, which makes its own, in a process of their own.
TApplication* g_application = nullptr;

TApplication& testApplication() {
    if (g_application == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        g_application = new TApplication(argc, argv);
        g_application->SetTitle(QStringLiteral("Vantrel"));
    }
    return *g_application;
}

// Qt releases the font configuration with the application object, so it goes before the process ends.
class ApplicationEnvironment : public testing::Environment {
  public:
    void TearDown() override {
        delete g_application;
        g_application = nullptr;
    }
};
testing::Environment* const g_applicationEnvironment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

struct ShownBox {
    std::string caption;
    std::string text;
    bool operator==(const ShownBox&) const = default;
};
std::vector<ShownBox> g_shownBoxes;
void recordBox(const std::string& caption, const std::string& text) {
    g_shownBoxes.push_back({caption, text});
}

QImage freshPlot(const QString& report) {
    TImage image;
    RunDecodeCommand(image, report);
    return image.Surface();
}

/// The picture as the window on the screen shows it.
QImage shownPicture(TForm1& form) {
    QCoreApplication::processEvents();
    const QPixmap window = form.screen()->grabWindow(form.winId());
    return window.toImage().convertToFormat(QImage::Format_RGB32).copy(form.Image1->geometry());
}

/// Counts the runs that reached their end: each writes the credit line once.
class CompletedRuns : public TCanvasListener {
  public:
    int count = 0;
    void LineDrawn(int, int, int, int, TColor) override {}
    void TextDrawn(int, int, const QString& text, TColor) override {
        if (text == QString::fromUtf8(kCreditLine)) ++count;
    }
    void BitmapDrawn(int, int, const TBitmap&) override {}
};

class MainWindow : public testing::Test {
  protected:
    static void SetUpTestSuite() { testApplication(); }
    void SetUp() override {
        g_shownBoxes.clear();
        m_previousPresenter = SetErrorBoxPresenter(recordBox);
    }
    void TearDown() override { SetErrorBoxPresenter(m_previousPresenter); }

    // Without a window manager (a bare X server) nothing activates a shown window, and a request made
    // before the window is mapped is lost: the test asks once the window is on the screen, as a click on
    // its title bar would.
    static void showAndActivate(TForm1& form) {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

  private:
    TErrorBoxPresenter m_previousPresenter = nullptr;
};

TEST_F(MainWindow, OpensWithTheDefaultReportAlreadyPlotted) {
    TForm1 form;
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Edit1->text(), QString::fromUtf8(kDefaultReport));
    EXPECT_EQ(form.Image1->Picture().Surface(), freshPlot(QString::fromUtf8(kDefaultReport)));
    EXPECT_EQ(form.Image1->Picture().Canvas().FontColor(), clBlack);
    EXPECT_TRUE(g_shownBoxes.empty());

    showAndActivate(form);
    EXPECT_EQ(QApplication::focusWidget(), form.Button1);
    EXPECT_EQ(shownPicture(form), form.Image1->Picture().Surface());
}

TEST_F(MainWindow, EachPressShowsAFreshPlotOfTheTextBoxAlone) {
    struct Row {
        const char* name;
        const char* report;
        bool changesPicture;
    };
    const Row rows[] = {
        {"the same report again", kDefaultReport, false},
        {"another report", kOtherReport, true},
        {"an empty text box", "", true},
        {"the first report after the others", kDefaultReport, true},
    };
    TForm1 form;
    showAndActivate(form);
    QImage before = form.Image1->Picture().Surface();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString report = QString::fromUtf8(row.report);
        form.Edit1->setText(report);
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, form.Button1->geometry().center());
        const QImage expected = freshPlot(report);
        EXPECT_EQ(form.Image1->Picture().Surface(), expected);
        EXPECT_EQ(form.Image1->Picture().Canvas().FontColor(), clBlack);
        EXPECT_EQ(shownPicture(form), expected);
        EXPECT_EQ(before != expected, row.changesPicture);
        before = expected;
    }
    EXPECT_TRUE(g_shownBoxes.empty());
}

TEST_F(MainWindow, MissingSymbolTreeShowsTheErrorBoxAndKeepsThePartialPlot) {
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(empty.path()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    const ShownBox expectedBox{"Vantrel", "Cannot open file \"" + QDir::currentPath().toStdString() +
                                              "/res/weather/99.bmp\". No such file or directory."};

    TImage partial;
    EXPECT_THROW(RunDecodeCommand(partial, QString::fromUtf8(kDefaultReport)), EFOpenError);
    QImage white(TImage::kWidth, TImage::kHeight, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_NE(partial.Surface(), white) << "the station number and temperature come before the first stamp";

    // At start-up the box comes while the window is still being created, before it is shown.
    TForm1 form;
    EXPECT_EQ(g_shownBoxes, std::vector<ShownBox>{expectedBox});
    EXPECT_EQ(form.Image1->Picture().Surface(), partial.Surface());
    EXPECT_NE(form.Image1->Picture().Canvas().FontColor(), clBlack) << "the run ends before the credit line";

    showAndActivate(form);
    EXPECT_EQ(shownPicture(form), partial.Surface());
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, form.Button1->geometry().center());
    EXPECT_EQ((std::vector<ShownBox>{expectedBox, expectedBox}), g_shownBoxes);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(shownPicture(form), partial.Surface());

    // The application goes on: with the symbols back, the next press plots in full.
    QDir::setCurrent(previous);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, form.Button1->geometry().center());
    EXPECT_EQ(shownPicture(form), freshPlot(QString::fromUtf8(kDefaultReport)));
    EXPECT_EQ(g_shownBoxes.size(), 2u);
}

TEST_F(MainWindow, EnterAndSpaceRunTheCommandOnlyOnTheButton) {
    struct Row {
        const char* name;
        bool focusOnButton;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int runs;
    };
    const Row rows[] = {
        {"Return on the button", true, Qt::Key_Return, {}, 1},
        {"keypad Enter on the button", true, Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Space on the button", true, Qt::Key_Space, {}, 1},
        {"Return in the text box", false, Qt::Key_Return, {}, 0},
        {"keypad Enter in the text box", false, Qt::Key_Enter, Qt::KeypadModifier, 0},
    };
    TForm1 form;
    showAndActivate(form);
    CompletedRuns completed;
    form.Image1->Picture().SetListener(&completed);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* target = row.focusOnButton ? static_cast<QWidget*>(form.Button1) : form.Edit1;
        target->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), target);
        completed.count = 0;
        QTest::keyClick(form.windowHandle(), row.key, row.modifiers);
        EXPECT_EQ(completed.count, row.runs);
        EXPECT_EQ(form.Edit1->text(), QString::fromUtf8(kDefaultReport));
    }
}

TEST_F(MainWindow, TabMovesBetweenTheButtonAndTheTextBoxOnly) {
    TForm1 form;
    showAndActivate(form);
    ASSERT_EQ(QApplication::focusWidget(), form.Button1);
    const QWidget* const forward[] = {form.Edit1, form.Button1, form.Edit1};
    for (const QWidget* expected : forward) {
        QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(form.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.Button1);
}

TEST_F(MainWindow, LayoutIsFixed) {
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), "Vantrel");
    EXPECT_EQ(form.size(), QSize(709, 217));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

    struct Row {
        const char* name;
        QWidget* control;
        QRect geometry;
        Qt::FocusPolicy focus;
    };
    const Row rows[] = {
        {"Image1", form.Image1, QRect(8, 8, 200, 200), Qt::NoFocus},
        {"Label1", form.Label1, QRect(QPoint(214, 195), form.Label1->sizeHint()), Qt::NoFocus},
        {"Button1", form.Button1, QRect(214, 35, 178, 25), Qt::StrongFocus},
        {"Edit1", form.Edit1, QRect(214, 8, 491, 21), Qt::StrongFocus},
    };
    // Children in creation order: the layout's order.
    std::vector<QWidget*> created;
    for (QObject* child : form.children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) created.push_back(widget);
    }
    ASSERT_EQ(created.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(created[i], row.control);
        EXPECT_EQ(row.control->geometry(), row.geometry);
        EXPECT_EQ(row.control->focusPolicy(), row.focus);
        EXPECT_EQ(row.control->font().pixelSize(), 11);
        EXPECT_EQ(QFontInfo(row.control->font()).family().toStdString(), "Tahoma");
    }
    EXPECT_FALSE(form.Label1->text().isEmpty());
    EXPECT_EQ(form.Button1->text(), "Dekoduj");
    EXPECT_FALSE(form.Button1->autoDefault());
    EXPECT_FALSE(form.Button1->isDefault());

    // The text box keeps a text far longer than Qt's default limit of 32767 characters.
    const QString longText(40000, QLatin1Char('1'));
    form.Edit1->setText(longText);
    EXPECT_EQ(form.Edit1->text(), longText);
    EXPECT_FALSE(form.Edit1->isReadOnly());
}

TEST_F(MainWindow, IconComesInNineSizes) {
    const QIcon icon = ApplicationIcon();
    const QList<QSize> expected{{16, 16}, {24, 24},   {32, 32},   {48, 48},  {64, 64},
                                {96, 96}, {128, 128}, {192, 192}, {256, 256}};
    EXPECT_EQ(icon.availableSizes(), expected);
    for (const QSize& size : expected) EXPECT_EQ(icon.pixmap(size).size(), size);
}

class ErrorBox : public MainWindow {};

TEST_F(ErrorBox, IsAModalStopBoxWithOneOkButtonCaptionedWithTheTitle) {
    SetErrorBoxPresenter(nullptr);
    struct Seen {
        bool found = false;
        bool modal = false;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QString caption;
        QString text;
    } seen;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box == nullptr || !box->isVisible()) continue;
            seen = {true,       box->isModal(), box->icon(), box->standardButtons(), box->windowTitle(),
                    box->text()};
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start(10);
    ShowErrorBox("Stream read error");
    closer.stop();
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_EQ(seen.caption, "Vantrel");
    EXPECT_EQ(seen.text, "Stream read error.");
}

TEST_F(ErrorBox, EventDispatchShowsWhatLeavesAHandlerAndGoesOn) {
    DispatchEvent([] { throw EInvalidGraphic("Bitmap image is not valid"); });
    DispatchEvent([] { throw 42; });
    DispatchEvent([] {});
    EXPECT_EQ(g_shownBoxes,
              (std::vector<ShownBox>{{"Vantrel", "Bitmap image is not valid."}, {"Vantrel", ""}}));
}

// The start-up sequence makes its own application object, so each run happens in a fresh child process,
// which closes the main window as soon as the event loop runs and reports to stderr what it saw.
void printBox(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "error box %s: %s\n", caption.c_str(), text.c_str());
}

void closeMainWindowOnceShown() {
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        std::fprintf(stderr, "shown: %s, icon sizes: %d\n",
                     Form1 != nullptr && Form1->isVisible() ? "yes" : "no",
                     static_cast<int>(QApplication::windowIcon().availableSizes().size()));
        if (Form1 != nullptr) Form1->close();
    });
}

[[noreturn]] void runApplicationInChild(const QString& workingDirectory) {
    if (!QDir::setCurrent(workingDirectory)) std::exit(100);
    SetErrorBoxPresenter(printBox);
    qAddPreRoutine(closeMainWindowOnceShown);
    static char name[] = "vantrel";
    static char* argv[] = {name, nullptr};
    std::exit(RunApplication(1, argv));
}

TEST(StartUp, ClosingTheWindowEndsWithExitCodeZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    using testing::AllOf;
    using testing::HasSubstr;
    using testing::Not;
    EXPECT_EXIT(runApplicationInChild(QDir::currentPath()), testing::ExitedWithCode(0),
                AllOf(HasSubstr("shown: yes, icon sizes: 9\n"), Not(HasSubstr("error box"))));

    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_EXIT(
        runApplicationInChild(empty.path()), testing::ExitedWithCode(0),
        testing::ContainsRegex("error box Vantrel: Cannot open file \"[^\"]*/res/weather/99\\.bmp\"\\. "
                               "No such file or directory\\.\nshown: yes, icon sizes: 9\n"));
}

}  // namespace
