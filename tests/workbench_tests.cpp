// The workbench driven as a user drives it, on the offscreen platform, over real bulletins: WX.00 (68 Cuban
// reports of one bulletin) and the 13 Romanian bulletins of 17-18 January 2023 with their corrections.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/map_widget.h"
#include "app/observation_set.h"
#include "app/report_table_model.h"
#include "app/start_up.h"
#include "app/station_panel.h"
#include "app/time_bar.h"
#include "app/workbench_window.h"
#include "chart/declutter.h"
#include "command/decode_command.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/image.h"
#include "store/observation_store.h"

namespace {

constexpr char kCuba[] = "tests/data/WX.00";
constexpr char kRomania[] = "tests/data/romania_2023";

TApplication& testApplication() {
    static QTemporaryDir settingsHome;
    static TApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The workbench keeps its recent files and projection; the tests keep theirs apart from the user's.
        qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());
        static int argc = 1;
        static char name[] = "workbench_tests";
        static char* argv[] = {name, nullptr};
        return new TApplication(argc, argv);
    }();
    return *application;
}

class Workbench : public testing::Test {
  protected:
    static void SetUpTestSuite() { testApplication(); }
    void SetUp() override {
        m_window = std::make_unique<WorkbenchWindow>();
        m_window->resize(1900, 1000);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    WorkbenchWindow& window() { return *m_window; }
    MapWidget& map() { return *m_window->Map(); }

    void open(const QStringList& paths) {
        m_window->Open(paths);
        map().RenderPending();
    }

    // The observation of a station at the shown time, in its current version.
    std::size_t currentObservationOf(const std::string& station) {
        const ObservationSet& set = window().Observations();
        const auto& times = set.Times();
        const auto time = times.at(static_cast<std::size_t>(window().Times()->Current()));
        for (std::size_t i = 0; i < set.Size(); ++i) {
            const ObservationVersion& v = set.At(i).version;
            if (v.station == station && v.current && v.observedAt == time) return i;
        }
        ADD_FAILURE() << "no observation of " << station;
        return 0;
    }

    // The rows the list shows now, by a column's text.
    std::vector<QString> shownColumn(int column) {
        std::vector<QString> cells;
        const QAbstractItemModel* model = window().TableView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            cells.push_back(model->index(row, column).data().toString());
        return cells;
    }

  private:
    std::unique_ptr<WorkbenchWindow> m_window;
};

QImage plotOf(const std::string& report) {
    TImage image;
    RunDecodeCommand(image, QString::fromStdString(report));
    return image.Surface();
}

TEST_F(Workbench, ListsEveryReportSortsAndFilters) {
    open({kCuba});
    EXPECT_EQ(window().Table()->rowCount(), 68);
    std::vector<QString> states = shownColumn(ReportTableModel::kStatus);
    EXPECT_EQ(std::count(states.begin(), states.end(), QStringLiteral("NIL")), 2);
    EXPECT_EQ(shownColumn(ReportTableModel::kType), std::vector<QString>(68, QStringLiteral("AAXX")));
    EXPECT_EQ(shownColumn(ReportTableModel::kStation).front(), QStringLiteral("78310"));
    EXPECT_EQ(shownColumn(ReportTableModel::kName).front(),
              QStringLiteral("CABO SAN ANTONIO, PINAR DEL RIO"));

    // The status filter, then a text over it.
    window().StateChoice()->setCurrentIndex(static_cast<int>(ReportFilterModel::StateFilter::Nil));
    EXPECT_EQ(shownColumn(ReportTableModel::kStatus), std::vector<QString>(2, QStringLiteral("NIL")));
    window().StateChoice()->setCurrentIndex(static_cast<int>(ReportFilterModel::StateFilter::Problems));
    states = shownColumn(ReportTableModel::kStatus);
    ASSERT_FALSE(states.empty());
    for (const QString& state : states)
        EXPECT_TRUE(state == "suspicious" || state == "invalid" || state == "not placed");
    window().StateChoice()->setCurrentIndex(0);
    QTest::keyClicks(window().FilterText(), QStringLiteral("matanzas"));
    const std::vector<QString> names = shownColumn(ReportTableModel::kName);
    ASSERT_FALSE(names.empty());
    for (const QString& name : names)
        EXPECT_TRUE(name.contains(QStringLiteral("MATANZAS"))) << name.toStdString();
    window().FilterText()->clear();

    // Sorting by station, both ways; the status sorts by severity.
    window().TableView()->sortByColumn(ReportTableModel::kStation, Qt::DescendingOrder);
    const std::vector<QString> stations = shownColumn(ReportTableModel::kStation);
    EXPECT_TRUE(std::is_sorted(stations.rbegin(), stations.rend()));
    window().TableView()->sortByColumn(ReportTableModel::kStatus, Qt::DescendingOrder);
    EXPECT_EQ(shownColumn(ReportTableModel::kStatus).front(), QStringLiteral("NIL"));
    EXPECT_EQ(shownColumn(ReportTableModel::kStatus).back(), QStringLiteral("decoded"));
}

TEST_F(Workbench, ClickingAModelShowsItsStation) {
    open({kCuba});
    const std::size_t cabo = currentObservationOf("78310");
    const std::optional<QPoint> at = map().PointOf(cabo);
    ASSERT_TRUE(at) << "78310 comes first, so it is drawn";
    // Resting on it names it; a click selects it.
    QTest::mouseMove(&map(), *at + QPoint(1, 1));
    EXPECT_TRUE(map().toolTip().startsWith(QStringLiteral("78310 CABO SAN ANTONIO")))
        << map().toolTip().toStdString();
    QTest::mouseClick(&map(), Qt::LeftButton, {}, *at + QPoint(1, 1));

    StationPanel& panel = *window().Panel();
    ASSERT_EQ(panel.Shown(), cabo);
    EXPECT_TRUE(panel.Heading().startsWith(QStringLiteral("78310"))) << panel.Heading().toStdString();
    const Observation& o = window().Observations().At(cabo);
    EXPECT_EQ(panel.ModelPicture(), plotOf(o.source.text));
    EXPECT_TRUE(panel.ExplainText().contains(QStringLiteral("78310")));
    EXPECT_TRUE(panel.ExplainText().contains(QStringLiteral("10250")));
    EXPECT_EQ(panel.VersionLines().size(), 1);
    // The list follows.
    const QModelIndex current = window().TableView()->currentIndex();
    EXPECT_EQ(current.data(ReportTableModel::kObservationRole).toULongLong(), cabo);

    // A click on open sea selects nothing new.
    QTest::mouseClick(&map(), Qt::LeftButton, {}, QPoint(map().width() - 30, map().height() - 60));
    EXPECT_EQ(panel.Shown(), cabo);
}

TEST_F(Workbench, ZoomingInDrawsMoreModelsWithoutOverlap) {
    open({kCuba});
    const int before = map().Result().drawn;
    ASSERT_GT(map().Result().leftOut, 0);
    map().setFocus();
    QTest::keyClick(&map(), Qt::Key_Plus);
    map().RenderPending();
    QTest::keyClick(&map(), Qt::Key_Plus);
    map().RenderPending();
    const ChartResult& zoomed = map().Result();
    EXPECT_GT(zoomed.drawn, before);
    // Models may interlock, but no part of one meets a part of another.
    std::vector<const ModelFootprint*> footprints;
    for (const StationPlacement& placement : zoomed.placements) {
        if (placement.outcome == StationOutcome::Drawn) footprints.push_back(&placement.footprint);
    }
    ASSERT_EQ(static_cast<int>(footprints.size()), zoomed.drawn);
    for (std::size_t i = 0; i < footprints.size(); ++i) {
        for (std::size_t j = i + 1; j < footprints.size(); ++j)
            EXPECT_FALSE(FootprintsMeet(*footprints[i], *footprints[j], 0)) << i << " " << j;
    }
    // Fit goes back to every station.
    map().Fit();
    map().RenderPending();
    EXPECT_EQ(map().Result().drawn, before);
}

TEST_F(Workbench, SelectingARowCentresTheMapOnItsStation) {
    open({kCuba});
    window().StateChoice()->setCurrentIndex(static_cast<int>(ReportFilterModel::StateFilter::Suspicious));
    QTableView& view = *window().TableView();
    ASSERT_GT(view.model()->rowCount(), 1);
    view.setFocus();
    // The last suspicious row of a station with a position: away from the fitted chart's centre.
    int row = view.model()->rowCount() - 1;
    const auto observationOfRow = [&view](int r) {
        return static_cast<std::size_t>(
            view.model()->index(r, 0).data(ReportTableModel::kObservationRole).toULongLong());
    };
    while (row > 0 && !window().Observations().PositionOf(observationOfRow(row))) --row;
    const std::size_t observation = observationOfRow(row);
    const std::optional<GeoPoint> position = window().Observations().PositionOf(observation);
    ASSERT_TRUE(position);
    view.setCurrentIndex(view.model()->index(row, 0));
    EXPECT_EQ(window().Panel()->Shown(), observation);
    map().RenderPending();
    const ChartArea& area = map().Result().area;
    EXPECT_NEAR(CentralLongitude(area), position->lon, 0.05);
    EXPECT_NEAR((area.south + area.north) / 2, position->lat, 0.05);
    // Its station pixel is the frame's middle, to a hundredth of the frame: the area is centred in degrees,
    // and a conic projection bends its parallels.
    const std::vector<std::size_t>& drawnObservations = map().ChartObservations();
    const auto at = std::find(drawnObservations.begin(), drawnObservations.end(), observation);
    ASSERT_NE(at, drawnObservations.end());
    const StationPlacement& placement =
        map().Result().placements.at(static_cast<std::size_t>(at - drawnObservations.begin()));
    const PixelBox& frame = map().Result().frame;
    EXPECT_NE(placement.outcome, StationOutcome::OutsideMap) << static_cast<int>(placement.outcome);
    EXPECT_NEAR(placement.x, (frame.left + frame.right) / 2, frame.Width() / 100);
    EXPECT_NEAR(placement.y, (frame.top + frame.bottom) / 2, frame.Height() / 100);
}

TEST_F(Workbench, DraggingAndTheWheelMoveTheView) {
    open({kCuba});
    const ChartArea fitted = map().Result().area;
    const QPoint middle(map().width() / 2, map().height() / 2);
    // The map follows the mouse: dragged to the right, it shows what lies further west.
    QTest::mousePress(&map(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(&map(), middle + QPoint(60, 0));
    QTest::mouseMove(&map(), middle + QPoint(120, 0));
    QTest::mouseRelease(&map(), Qt::LeftButton, {}, middle + QPoint(120, 0));
    map().RenderPending();
    const ChartArea panned = map().Result().area;
    EXPECT_LT(CentralLongitude(panned), CentralLongitude(fitted) - 0.5);
    EXPECT_NEAR(LongitudeSpan(panned), LongitudeSpan(fitted), 0.5);
    EXPECT_EQ(window().Panel()->Shown(), std::nullopt) << "a drag is no click";

    // A wheel step forward shows less of the map.
    QWheelEvent wheel(QPointF(middle), map().mapToGlobal(QPointF(middle)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map(), &wheel);
    map().RenderPending();
    EXPECT_LT(LongitudeSpan(map().Result().area), LongitudeSpan(panned) * 0.9);
}

// How many pixels of the two pictures' common part differ.
int differingPixels(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int row = 0; row < std::min(x.height(), y.height()); ++row) {
        for (int column = 0; column < std::min(x.width(), y.width()); ++column)
            count += x.pixel(column, row) != y.pixel(column, row) ? 1 : 0;
    }
    return count;
}

TEST_F(Workbench, PanAndZoomFramesShowTheLaidOutChartAtOnce) {
    open({kCuba});
    const QImage still = map().grab().toImage();
    const std::vector<StationPlacement> placed = map().Result().placements;
    const ChartArea fitted = map().Result().area;
    const QPoint middle(map().width() / 2, map().height() / 2);
    const QPoint offset(40, 30);
    QTest::mousePress(&map(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(&map(), middle + offset);
    // While the button is held, no new layout: the map and the same models painted where the mouse took
    // them.
    const QImage panned = map().grab().toImage();
    ASSERT_EQ(map().Result().placements.size(), placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(map().Result().placements[i].outcome, placed[i].outcome) << i;
        EXPECT_EQ(map().Result().placements[i].x, placed[i].x) << i;
    }
    const QRect inside(60, 60, map().width() - 160, map().height() - 160);
    EXPECT_EQ(differingPixels(panned.copy(inside.translated(offset)), still.copy(inside)), 0);
    QTest::mouseRelease(&map(), Qt::LeftButton, {}, middle + offset);
    map().RenderPending();
    EXPECT_LT(CentralLongitude(map().Result().area), CentralLongitude(fitted));

    // A zoom shows the picture scaled about its middle at once, and lays out the new view after the pause.
    const QImage before = map().grab().toImage();
    const ChartArea area = map().Result().area;
    map().setFocus();
    QTest::keyClick(&map(), Qt::Key_Plus);
    const QImage scaled = map().grab().toImage();
    EXPECT_EQ(CentralLongitude(map().Result().area), CentralLongitude(area)) << "not laid out yet";
    EXPECT_GT(differingPixels(scaled, before), map().width() * map().height() / 10);
    // The middle stays where it was.
    EXPECT_EQ(scaled.pixel(middle), before.pixel(middle));
    map().RenderPending();
    EXPECT_LT(LongitudeSpan(map().Result().area), LongitudeSpan(area) * 0.6);
}

TEST_F(Workbench, ProjectionsOfTheMenuAndACustomOne) {
    open({kCuba});
    const struct {
        const char* key;
        const char* proj;
    } rows[] = {{"merc", "+proj=merc"},
                {"lcc", "+proj=lcc"},
                {"npolar", "+proj=stere +lat_0=90"},
                {"robin", "+proj=robin"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        window().ChooseProjection(QString::fromLatin1(row.key));
        map().RenderPending();
        EXPECT_TRUE(map().Result().projection.starts_with(row.proj)) << map().Result().projection;
        EXPECT_GT(map().Result().drawn, 0);
        EXPECT_FALSE(map().Picture().isNull());
    }
    // A string PROJ refuses leaves no picture and says why; the automatic choice draws again.
    window().SetProjection("+proj=nonsense");
    map().RenderPending();
    EXPECT_TRUE(map().Picture().isNull());
    EXPECT_FALSE(map().Result().errors.empty());
    window().SetProjection("EPSG:3857");
    map().RenderPending();
    EXPECT_GT(map().Result().drawn, 0);
    window().ChooseProjection(QStringLiteral("auto"));
    map().RenderPending();
    EXPECT_FALSE(map().Picture().isNull());
}

TEST_F(Workbench, RomanianBulletinsStepThroughFiveTimesOfTwentyThreeStations) {
    open({kRomania});
    const ObservationSet& set = window().Observations();
    TimeBar& bar = *window().Times();
    ASSERT_EQ(bar.Count(), 5);
    ASSERT_EQ(set.Times().size(), 5u);
    std::set<std::size_t> corrected;
    for (std::size_t i = 0; i < set.Size(); ++i) {
        const ObservationVersion& v = set.At(i).version;
        if (v.current && v.revision.kind == BulletinRevision::Corrected) corrected.insert(i);
    }
    EXPECT_EQ(corrected.size(), 5u);

    bar.SetCurrent(0);
    std::set<std::size_t> drawnCorrections;
    std::set<int> seenTimes;
    for (int step = 0; step < bar.Count(); ++step) {
        map().RenderPending();
        const ChartRequest& request = map().LastRequest();
        EXPECT_EQ(request.stations.size(), 23u) << bar.CurrentLabel().toStdString();
        std::set<std::string> stations;
        for (const ChartObservation& station : request.stations) stations.insert(station.station);
        EXPECT_EQ(stations.size(), 23u);
        seenTimes.insert(bar.Current());
        // Every station once, in its current version: the corrections of this time among them.
        const auto time = set.Times()[static_cast<std::size_t>(bar.Current())];
        for (const std::size_t i : map().ChartObservations()) {
            EXPECT_TRUE(set.At(i).version.current);
            EXPECT_EQ(set.At(i).version.observedAt, time);
            if (corrected.count(i) > 0) drawnCorrections.insert(i);
        }
        QTest::keyClick(&window(), Qt::Key_PageDown, Qt::ControlModifier);
    }
    EXPECT_EQ(seenTimes.size(), 5u);
    EXPECT_EQ(drawnCorrections, corrected);
    EXPECT_EQ(bar.Current(), 0) << "after the last time comes the first";

    // Play steps on by itself until paused.
    bar.SetPlaying(true);
    EXPECT_TRUE(QTest::qWaitFor([&bar] { return bar.Current() == 1; }, 5000));
    bar.SetPlaying(false);
    EXPECT_FALSE(bar.Playing());
}

TEST_F(Workbench, CorrectedStationListsItsVersionsAndMarksItsGroups) {
    open({kRomania});
    const ObservationSet& set = window().Observations();
    std::optional<std::size_t> corrected;
    for (std::size_t i = 0; i < set.Size() && !corrected; ++i) {
        const ObservationVersion& v = set.At(i).version;
        if (v.current && v.revision.kind == BulletinRevision::Corrected) corrected = i;
    }
    ASSERT_TRUE(corrected);
    window().Select(corrected, true);
    const QStringList lines = window().Panel()->VersionLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.front().contains(QStringLiteral("original"))) << lines.front().toStdString();
    int current = 0;
    for (const QString& line : lines) current += line.contains(QStringLiteral("| current |")) ? 1 : 0;
    EXPECT_EQ(current, 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("CC")).size() >= 1);
    // The time bar went to the observation's time.
    EXPECT_EQ(set.Times()[static_cast<std::size_t>(window().Times()->Current())],
              set.At(*corrected).version.observedAt);

    // Groups that are not decoded are marked in the report text, each with its message.
    std::optional<std::size_t> suspicious;
    for (std::size_t i = 0; i < set.Size() && !suspicious; ++i) {
        if (!set.At(i).source.nil && set.At(i).report.verdict.suspicious > 0) suspicious = i;
    }
    ASSERT_TRUE(suspicious);
    window().Select(suspicious, false);
    const SynopReport& report = set.At(*suspicious).report;
    const QString html = window().Panel()->ReportHtml();
    for (const ReportGroup& group : report.groups) {
        if (group.status != GroupStatus::Suspicious) continue;
        const QString text = QString::fromStdString(std::string(report.groupText(group)));
        EXPECT_TRUE(html.contains(QStringLiteral("background:#ffe0a6;color:#7a4a00\">") + text))
            << html.toStdString();
    }
}

TEST_F(Workbench, ExportsTheViewInEachFormat) {
    open({kCuba});
    QTemporaryDir folder;
    const struct {
        const char* name;
        QByteArray start;
    } rows[] = {{"view.png", QByteArray("\x89PNG")},
                {"view.svg", QByteArray("<?xml")},
                {"view.pdf", QByteArray("%PDF")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder.filePath(QString::fromLatin1(row.name));
        EXPECT_EQ(window().ExportView(path), QString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(row.start));
    }
    EXPECT_FALSE(window().ExportView(folder.filePath(QStringLiteral("view.gif"))).isEmpty());

    // Printing goes through the printer's own path; a PDF printer stands for a real one.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("printed.pdf")));
    window().PrintView(printer);
    QFile printed(printer.outputFileName());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("view.gif"))));
}

// Writes `text` gzip-compressed.
void writeGzip(const QString& path, const QByteArray& text) {
    gzFile file = gzopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, text.constData(), static_cast<unsigned>(text.size())), text.size());
    ASSERT_EQ(gzclose(file), Z_OK);
}

TEST(ObservationSetTest, ReadsFoldersGzipAndOneReportPerLine) {
    testApplication();
    QTemporaryDir folder;
    QFile cuba(QString::fromLatin1(kCuba));
    ASSERT_TRUE(cuba.open(QIODevice::ReadOnly));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("deeper/.hidden")));
    writeGzip(folder.filePath(QStringLiteral("deeper/WX.00.gz")), cuba.readAll());
    QFile lines(folder.filePath(QStringLiteral("lines.txt")));
    ASSERT_TRUE(lines.open(QIODevice::WriteOnly));
    lines.write(
        "202301171200 AAXX 17121 15015 41560 80000 10010 20000 39000 40000 58000=\n"
        "202301171200 AAXX 17121 15020 NIL=\n");
    lines.close();
    QFile hidden(folder.filePath(QStringLiteral("deeper/.hidden/ignored.txt")));
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.write("AAXX 17121 15090 41560 80000 10010=\n");
    hidden.close();

    const std::vector<std::string> files = ExpandInputPaths({folder.path().toStdString()});
    ASSERT_EQ(files.size(), 2u) << "hidden folders are passed over";
    EXPECT_TRUE(files[0].ends_with("deeper/WX.00.gz"));
    EXPECT_TRUE(files[1].ends_with("lines.txt"));

    ObservationSet set;
    EXPECT_EQ(set.Load({folder.path().toStdString()}), std::string());
    ASSERT_EQ(set.Size(), 70u);
    const Observation& last = set.At(69);
    EXPECT_EQ(last.version.station, "15020");
    EXPECT_TRUE(last.source.nil);
    EXPECT_EQ(set.NameOf(68), "OCNA SUGATAG");
    ASSERT_TRUE(set.At(68).version.observedAt);
    EXPECT_EQ(FormatUtcTime(*set.At(68).version.observedAt), "2023-01-17T12:00:00Z");
    // The NIL report is listed but neither drawn nor a time of its own.
    const ChartStations chart = set.StationsAt(set.At(68).version.observedAt);
    EXPECT_EQ(chart.observationOf, std::vector<std::size_t>{68});

    // A file that cannot be read is named, and what could be read is kept.
    const std::string messages = set.Load({kCuba, "tests/data/no such file"});
    EXPECT_NE(messages.find("no such file"), std::string::npos) << messages;
    EXPECT_EQ(set.Size(), 68u);
}

TEST(WorkbenchStartUp, ReadsFilesAndStoreFromTheCommandLine) {
    const struct {
        QStringList arguments;
        QStringList files;
        QString store;
        bool problem;
    } rows[] = {
        {{}, {}, {}, false},
        {{"a.txt", "b.gz"}, {"a.txt", "b.gz"}, {}, false},
        {{"--store", "obs.db"}, {}, "obs.db", false},
        {{"--store=obs.db"}, {}, "obs.db", false},
        {{"--", "-odd.txt"}, {"-odd.txt"}, {}, false},
        {{"--store"}, {}, {}, true},
        {{"--store", "obs.db", "a.txt"}, {"a.txt"}, "obs.db", true},
        {{"--bogus"}, {}, {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const StartUpRequest request = ReadStartUpArguments(row.arguments);
        EXPECT_EQ(!request.problem.isEmpty(), row.problem);
        if (row.problem) continue;
        EXPECT_EQ(request.files, row.files);
        EXPECT_EQ(request.store, row.store);
    }
}

TEST(WorkbenchFromMainWindow, DroppedFileOpensTheWorkbenchAndLeavesTheWindowAsItWas) {
    testApplication();
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage before = form.Image1->Picture().Surface();
    const auto childWidgets = [&form] {
        int count = 0;
        for (QObject* child : form.children()) count += qobject_cast<QWidget*>(child) != nullptr ? 1 : 0;
        return count;
    };
    const int widgetsBefore = childWidgets();
    ASSERT_EQ(CurrentWorkbench(), nullptr);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QDir::current().absoluteFilePath(QString::fromLatin1(kCuba)))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);

    WorkbenchWindow* workbench = CurrentWorkbench();
    ASSERT_NE(workbench, nullptr);
    EXPECT_TRUE(workbench->isVisible());
    EXPECT_EQ(workbench->Observations().Size(), 68u);
    EXPECT_EQ(form.Image1->Picture().Surface(), before);
    EXPECT_EQ(childWidgets(), widgetsBefore);
    EXPECT_EQ(form.size(), QSize(709, 217));
    EXPECT_TRUE(form.isVisible());

    // Text that is no file is refused.
    QMimeData text;
    text.setText(QStringLiteral("AAXX"));
    QDragEnterEvent refused(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &refused);
    EXPECT_FALSE(refused.isAccepted());
    workbench->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CurrentWorkbench(), nullptr);
}

TEST(WorkbenchFromMainWindow, CtrlOAsksForFilesAndOpensThemInTheWorkbench) {
    testApplication();
    TForm1 form;
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QString path = QDir::current().absoluteFilePath(QString::fromLatin1(kCuba));
    bool asked = false;
    QTimer::singleShot(0, [&asked, &path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        asked = true;
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(asked);
    WorkbenchWindow* workbench = CurrentWorkbench();
    ASSERT_NE(workbench, nullptr);
    EXPECT_EQ(workbench->Observations().Size(), 68u);
    EXPECT_EQ(workbench->Observations().Files(), std::vector<std::string>{path.toStdString()});
    workbench->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

namespace {

// A store opens like the files it was made from, whatever its name: the same observations and versions.
TEST(ObservationSetTest, OpensAStoreLikeTheFilesItHolds) {
    testApplication();
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("observations.db")).toStdString();
    std::vector<std::string> bulletins;
    for (const auto& entry : std::filesystem::directory_iterator("tests/data/romania_2023"))
        bulletins.push_back(entry.path().string());
    std::sort(bulletins.begin(), bulletins.end());
    {
        ObservationStore store(path, ObservationStore::Access::ReadWrite);
        DateContext dates;
        dates.now = CurrentUtcTime();
        std::ostringstream err;
        for (const std::string& file : bulletins) store.IngestFile(file, dates, "", err);
    }
    ObservationSet fromFiles;
    fromFiles.Load(bulletins);
    ObservationSet fromStore;
    EXPECT_EQ(fromStore.Load({path}), std::string());
    ASSERT_EQ(fromStore.Size(), fromFiles.Size());
    EXPECT_EQ(fromStore.Times(), fromFiles.Times());
    const auto current = [](const ObservationSet& set) {
        std::multiset<std::string> keys;
        for (const Observation& o : set.Observations()) {
            if (o.version.current) keys.insert(o.source.text + " " + o.version.revision.text());
        }
        return keys;
    };
    EXPECT_EQ(current(fromStore), current(fromFiles));
}

}  // namespace
