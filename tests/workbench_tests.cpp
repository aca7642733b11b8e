// The workbench driven as a user drives it, on the offscreen platform and in a bare X server, over real
// bulletins: WX.00 (68 Cuban reports of one bulletin) and the 13 Romanian bulletins of 17-18 January 2023
// with their corrections.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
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
#include <functional>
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

// Answers the file dialog that the next key opens with `path`, and notes in `asked` that one was open.
void answerFileDialog(const QString& path, bool& asked) {
    QTimer::singleShot(0, [&asked, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        asked = true;
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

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
        // The window's shortcuts answer only in the active window. Without a window manager (a bare X
        // server) nothing activates a shown window, so the test asks, as a click on its title bar would.
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    WorkbenchWindow& window() { return *m_window; }
    MapWidget& map() { return *m_window->Map(); }

    void open(const QStringList& paths) {
        m_window->Open(paths);
        ASSERT_TRUE(m_window->WaitUntilRead());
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
    // Which stations the map has room for depends on its size: the first drawn one is clicked.
    std::optional<std::size_t> drawn;
    for (const std::size_t observation : map().ChartObservations()) {
        if (map().PointOf(observation)) {
            drawn = observation;
            break;
        }
    }
    ASSERT_TRUE(drawn);
    const std::size_t clicked = *drawn;
    const std::string station = window().Observations().At(clicked).version.station;
    const QString name = QString::fromStdString(station + " " + window().Observations().NameOf(clicked));
    const std::optional<QPoint> at = map().PointOf(clicked);
    // Resting on it names it; a click selects it.
    QTest::mouseMove(&map(), *at + QPoint(1, 1));
    EXPECT_TRUE(map().toolTip().startsWith(name)) << map().toolTip().toStdString();
    QTest::mouseClick(&map(), Qt::LeftButton, {}, *at + QPoint(1, 1));

    StationPanel& panel = *window().Panel();
    ASSERT_EQ(panel.Shown(), clicked);
    EXPECT_TRUE(panel.Heading().startsWith(QString::fromStdString(station))) << panel.Heading().toStdString();
    const Observation& o = window().Observations().At(clicked);
    EXPECT_EQ(panel.ModelPicture(), plotOf(o.source.text));
    EXPECT_TRUE(panel.ExplainText().contains(QString::fromStdString(station)));
    EXPECT_EQ(panel.VersionLines().size(), 1);
    // The list follows.
    const QModelIndex current = window().TableView()->currentIndex();
    EXPECT_EQ(current.data(ReportTableModel::kObservationRole).toULongLong(), clicked);

    // A click on open sea selects nothing new.
    QTest::mouseClick(&map(), Qt::LeftButton, {}, QPoint(map().width() - 30, map().height() - 60));
    EXPECT_EQ(panel.Shown(), clicked);
}

TEST_F(Workbench, ZoomingInDrawsMoreModelsWithoutOverlap) {
    open({kCuba});
    const int before = map().Result().drawn;
    ASSERT_GT(map().Result().leftOut, 0);
    // The stations drawn, by their positions.
    const auto drawnPositions = [this] {
        std::vector<GeoPoint> positions;
        const std::vector<StationPlacement>& placements = map().Result().placements;
        for (std::size_t i = 0; i < placements.size(); ++i) {
            if (placements[i].outcome != StationOutcome::Drawn) continue;
            const std::optional<GeoPoint> position =
                window().Observations().PositionOf(map().ChartObservations().at(i));
            if (position) positions.push_back(*position);
        }
        return positions;
    };
    const std::vector<GeoPoint> fitted = drawnPositions();
    map().setFocus();
    QTest::keyClick(&map(), Qt::Key_Plus);
    map().RenderPending();
    QTest::keyClick(&map(), Qt::Key_Plus);
    map().RenderPending();
    const ChartResult& zoomed = map().Result();
    // Four times as large, the map shows a part of the island: more of the stations in that part get a
    // model than had one at the fitted size.
    const auto inView = [&zoomed](const GeoPoint& p) { return InArea(zoomed.area, p); };
    const std::vector<GeoPoint> closer = drawnPositions();
    const auto fittedThere = std::count_if(fitted.begin(), fitted.end(), inView);
    EXPECT_GT(std::count_if(closer.begin(), closer.end(), inView), fittedThere);
    EXPECT_GT(fittedThere, 0);
    // Models may interlock, but no part of one meets a part of another.
    std::vector<const ModelFootprint*> footprints;
    for (const StationPlacement& placement : zoomed.placements) {
        if (placement.outcome == StationOutcome::Drawn) footprints.push_back(placement.footprint.get());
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

// How far `zoomed` is from `before` made `factor` times as large about `fixed`: the mean difference, in
// colour levels per channel, between each pixel of `region` in `zoomed` and what `before` shows there, read
// between its pixels as a smoothed scaling does (linearly between the middles of the four nearest).
double zoomMismatch(const QImage& zoomed, const QImage& before, QPointF fixed, double factor,
                    const QRect& region) {
    const QImage x = zoomed.convertToFormat(QImage::Format_RGB32);
    const QImage y = before.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int count = 0;
    for (int row = region.top(); row <= region.bottom(); ++row) {
        for (int column = region.left(); column <= region.right(); ++column) {
            // A pixel's middle is half a pixel in from its corner.
            const QPointF from =
                fixed + (QPointF(column + 0.5, row + 0.5) - fixed) / factor - QPointF(0.5, 0.5);
            const int left = static_cast<int>(std::floor(from.x()));
            const int top = static_cast<int>(std::floor(from.y()));
            if (!x.valid(column, row) || !y.valid(left, top) || !y.valid(left + 1, top + 1)) continue;
            const double across = from.x() - left;
            const double down = from.y() - top;
            const auto read = [&](int (*channel)(QRgb)) {
                const auto at = [&](int dx, int dy) {
                    return static_cast<double>(channel(y.pixel(left + dx, top + dy)));
                };
                return (at(0, 0) * (1 - across) + at(1, 0) * across) * (1 - down) +
                       (at(0, 1) * (1 - across) + at(1, 1) * across) * down;
            };
            const QRgb shown = x.pixel(column, row);
            sum += std::abs(qRed(shown) - read(qRed)) + std::abs(qGreen(shown) - read(qGreen)) +
                   std::abs(qBlue(shown) - read(qBlue));
            count += 3;
        }
    }
    return count > 0 ? sum / count : 255;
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
    // The frame's middle, which the zoom is about, stays where it was: the middle of the zoomed frame is the
    // picture before, twice as large about that point and smoothed, to within a level of rounding. The middle
    // has coast, grid and models enough that the same picture about a point one pixel off is plainly farther.
    const PixelBox& frame = map().Result().frame;
    const QPointF frameMiddle((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    const QRect middleQuarter(static_cast<int>(frame.left + frame.Width() / 4),
                              static_cast<int>(frame.top + frame.Height() / 4),
                              static_cast<int>(frame.Width() / 2), static_cast<int>(frame.Height() / 2));
    constexpr double kRoundingLevels = 1;
    EXPECT_LE(zoomMismatch(scaled, before, frameMiddle, 2, middleQuarter), kRoundingLevels);
    for (const QPointF off : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
        EXPECT_GT(zoomMismatch(scaled, before, frameMiddle + off, 2, middleQuarter), 2 * kRoundingLevels)
            << off.x() << "," << off.y();
    }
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
    ASSERT_TRUE(workbench->WaitUntilRead());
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QString path = QDir::current().absoluteFilePath(QString::fromLatin1(kCuba));
    bool asked = false;
    answerFileDialog(path, asked);
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(asked);
    WorkbenchWindow* workbench = CurrentWorkbench();
    ASSERT_NE(workbench, nullptr);
    ASSERT_TRUE(workbench->WaitUntilRead());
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

namespace {

// Live reading, opening in place of or beside what is open, and reading away from the window's thread.

constexpr int kArrivalTimeoutMs = 15000;

std::string romania(const char* name) { return std::string(kRomania) + "/" + name; }

constexpr char kOriginal1712[] = "A_SMRO01YRBK171200_C_EDZW_20230117120502_51362175.txt";
constexpr char kOriginal1718[] = "A_SMRO01YRBK171800_C_EDZW_20230117180502_51662689.txt";
constexpr char kCorrection1712[] = "A_SMRO01YRBK171200CCA_C_EDZW_20230117174401_51649529.txt";
constexpr char kOriginal1800[] = "A_SMRO01YRBK180000_C_EDZW_20230118000502_51936144.txt";
constexpr char kOriginal1806[] = "A_SMRO01YRBK180600_C_EDZW_20230118060404_52242453.txt";

QByteArray contentsOf(const std::string& path) {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

// Writes a file as a writer that closes it when done.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
}

// Writes a file under a hidden name and renames it into place, as transfer programs do.
void moveFileIn(const QDir& folder, const char* name, const QByteArray& bytes) {
    const QString hidden = folder.filePath(QStringLiteral(".") + QString::fromLatin1(name) + ".part");
    writeFile(hidden, bytes);
    ASSERT_TRUE(QFile::rename(hidden, folder.filePath(QString::fromLatin1(name))));
}

std::size_t reportsIn(const std::vector<std::string>& files) {
    ObservationSet set;
    set.Load(files);
    return set.Size();
}

// Every observation by its text and revision, with the version that stands for it: what a fresh reading of
// the same files gives, whatever order they came in.
std::multiset<std::string> versionsOf(const ObservationSet& set) {
    std::multiset<std::string> keys;
    for (const Observation& o : set.Observations()) {
        keys.insert(o.source.text + " " + o.version.revision.text() + (o.version.current ? " current" : "") +
                    (o.version.duplicateOf != 0 ? " repeat" : ""));
    }
    return keys;
}

std::size_t selectedObservation(WorkbenchWindow& window) {
    return static_cast<std::size_t>(
        window.TableView()->currentIndex().data(ReportTableModel::kObservationRole).toULongLong());
}

TEST_F(Workbench, WatchedFolderAddsArrivingBulletinsAndKeepsTheView) {
    QTemporaryDir temporary;
    const QDir folder(temporary.path());
    writeFile(folder.filePath(kOriginal1712), contentsOf(romania(kOriginal1712)));
    writeFile(folder.filePath(kOriginal1718), contentsOf(romania(kOriginal1718)));
    open({temporary.path()});
    const ObservationSet& set = window().Observations();
    const std::size_t before = set.Size();
    ASSERT_EQ(before, reportsIn({romania(kOriginal1712), romania(kOriginal1718)}));
    ASSERT_EQ(window().Times()->Count(), 2);

    // The user looks at the earlier time, a station selected, the list scrolled.
    window().Times()->SetCurrent(0);
    const QString shownTime = window().Times()->CurrentLabel();
    const std::size_t selected = currentObservationOf("15108");
    window().Select(selected, false);
    map().RenderPending();
    const ChartArea area = map().Result().area;

    // A correction moved in, and the next time's bulletin written in place.
    moveFileIn(folder, kCorrection1712, contentsOf(romania(kCorrection1712)));
    writeFile(folder.filePath(kOriginal1800), contentsOf(romania(kOriginal1800)));
    const std::size_t arrived = reportsIn({romania(kCorrection1712), romania(kOriginal1800)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return set.Size() == before + arrived; }, kArrivalTimeoutMs))
        << set.Size() << " of " << before + arrived;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window().Loading(); }, kArrivalTimeoutMs));
    EXPECT_EQ(window().Table()->rowCount(), static_cast<int>(before + arrived));
    EXPECT_TRUE(window().StatusText().startsWith(QStringLiteral("%1 reports").arg(before + arrived)))
        << window().StatusText().toStdString();
    EXPECT_TRUE(window().ActivityText().contains(QStringLiteral("new report")))
        << window().ActivityText().toStdString();

    // Nothing the user chose moved: time, selection, row, view.
    EXPECT_EQ(window().Times()->Count(), 3);
    EXPECT_EQ(window().Times()->CurrentLabel(), shownTime);
    EXPECT_EQ(window().Panel()->Shown(), selected);
    EXPECT_EQ(selectedObservation(window()), selected);
    map().RenderPending();
    EXPECT_NEAR(map().Result().area.west, area.west, 1e-9);
    EXPECT_NEAR(map().Result().area.north, area.north, 1e-9);
    // The correction stands now, and the selected original shows it was replaced.
    EXPECT_FALSE(set.At(selected).version.current);
    EXPECT_TRUE(window().Panel()->VersionLines().size() >= 2);
    EXPECT_EQ(versionsOf(set), [&] {
        ObservationSet fresh;
        fresh.Load({temporary.path().toStdString()});
        return versionsOf(fresh);
    }());

    // Shown the latest time, the chart moves on to a later one that comes.
    window().Times()->SetCurrent(window().Times()->Count() - 1);
    const std::size_t now = set.Size();
    writeFile(folder.filePath(kOriginal1806), contentsOf(romania(kOriginal1806)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window().Times()->Count() == 4; }, kArrivalTimeoutMs));
    EXPECT_GT(set.Size(), now);
    EXPECT_EQ(window().Times()->Current(), 3);
    EXPECT_TRUE(window().Times()->CurrentLabel().startsWith(QStringLiteral("2023-01-18 06:00")))
        << window().Times()->CurrentLabel().toStdString();
    map().RenderPending();
    EXPECT_EQ(map().LastRequest().stations.size(), 23u);
}

TEST_F(Workbench, OpenStoreShowsWhatIsIngestedIntoIt) {
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("observations.sqlite")).toStdString();
    DateContext dates;
    dates.now = CurrentUtcTime();
    std::ostringstream err;
    ObservationStore writer(path, ObservationStore::Access::ReadWrite);
    writer.IngestFile(romania(kOriginal1712), dates, "", err);
    open({QString::fromStdString(path)});
    const ObservationSet& set = window().Observations();
    const std::size_t before = set.Size();
    ASSERT_EQ(before, reportsIn({romania(kOriginal1712)}));
    window().Select(currentObservationOf("15108"), false);

    // Another writer commits two files; the window finds them at its next look.
    writer.IngestFile(romania(kCorrection1712), dates, "", err);
    writer.IngestFile(romania(kOriginal1718), dates, "", err);
    const std::size_t arrived = reportsIn({romania(kCorrection1712), romania(kOriginal1718)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return set.Size() == before + arrived; }, kArrivalTimeoutMs))
        << set.Size() << " of " << before + arrived;
    EXPECT_TRUE(window().ActivityText().contains(QStringLiteral("%1 new reports").arg(arrived)))
        << window().ActivityText().toStdString();
    EXPECT_TRUE(window().StatusText().startsWith(QStringLiteral("%1 reports").arg(before + arrived)));
    // The latest time was shown: the chart moved on to the new latest, the selection with its station.
    EXPECT_EQ(window().Times()->Count(), 2);
    EXPECT_EQ(window().Times()->Current(), 1);
    ASSERT_TRUE(window().Panel()->Shown());
    EXPECT_EQ(*window().Panel()->Shown(), currentObservationOf("15108"));
    // The same observations and versions as opening the store now.
    ObservationSet fresh;
    fresh.Load({path});
    EXPECT_EQ(versionsOf(set), versionsOf(fresh));
}

TEST_F(Workbench, OpenReplacesWhatIsOpenAndAddKeepsIt) {
    open({kRomania});
    const std::size_t romanian = window().Observations().Size();
    const std::size_t cuban = reportsIn({kCuba});
    const QString cubaPath = QDir::current().absoluteFilePath(QString::fromLatin1(kCuba));
    const auto droppedOn = [this](const QString& file, Qt::KeyboardModifiers modifiers) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&window(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&window(), &drop);
        ASSERT_TRUE(window().WaitUntilRead());
    };
    const struct {
        const char* name;
        std::function<void()> act;
        std::size_t size;
    } rows[] = {
        {"Open replaces", [&] { window().Open({QString::fromLatin1(kCuba)}); }, cuban},
        {"Add adds", [&] { window().Add({QString::fromLatin1(kRomania)}); }, cuban + romanian},
        {"Add of what is open adds nothing", [&] { window().Add({QString::fromLatin1(kRomania)}); },
         cuban + romanian},
        {"a drop replaces", [&] { droppedOn(cubaPath, Qt::NoModifier); }, cuban},
        {"a drop with Ctrl adds",
         [&] { droppedOn(QDir::current().absoluteFilePath(kRomania), Qt::ControlModifier); },
         cuban + romanian},
        {"Reload reads what is open", [&] { QTest::keyClick(&window(), Qt::Key_F5); }, cuban + romanian},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        ASSERT_TRUE(window().WaitUntilRead());
        EXPECT_EQ(window().Observations().Size(), row.size);
        EXPECT_EQ(window().Table()->rowCount(), static_cast<int>(row.size));
    }

    // Added reports keep the time and selection; the list shows every one of them.
    window().Open({QString::fromLatin1(kRomania)});
    ASSERT_TRUE(window().WaitUntilRead());
    window().Times()->SetCurrent(1);
    const QString shownTime = window().Times()->CurrentLabel();
    const std::size_t selected = currentObservationOf("15015");
    window().Select(selected, false);
    window().Add({QString::fromLatin1(kCuba)});
    ASSERT_TRUE(window().WaitUntilRead());
    EXPECT_EQ(window().Times()->CurrentLabel(), shownTime);
    EXPECT_EQ(window().Panel()->Shown(), selected);
    EXPECT_EQ(selectedObservation(window()), selected);
    EXPECT_EQ(window().Observations().Files().size(), 14u);
}

TEST_F(Workbench, EveryFileActionHasAKey) {
    // The keyboard reaches every way of opening; Ctrl+Shift+A asks for files and adds them.
    std::set<QString> keys;
    for (QAction* action : window().menuBar()->actions().front()->menu()->actions()) {
        if (action->isSeparator() || action->menu() != nullptr) continue;
        EXPECT_FALSE(action->shortcut().isEmpty()) << action->text().toStdString();
        keys.insert(action->shortcut().toString());
    }
    for (const char* key : {"Ctrl+O", "Ctrl+Shift+O", "Ctrl+Shift+A", "Ctrl+Shift+D", "F5"})
        EXPECT_EQ(keys.count(QString::fromLatin1(key)), 1u) << key;

    open({kRomania});
    const std::size_t romanian = window().Observations().Size();
    const QString path = QDir::current().absoluteFilePath(QString::fromLatin1(kCuba));
    bool asked = false;
    answerFileDialog(path, asked);
    QApplication::setActiveWindow(&window());
    QTest::keyClick(&window(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(asked);
    ASSERT_TRUE(window().WaitUntilRead());
    EXPECT_EQ(window().Observations().Size(), romanian + reportsIn({kCuba}));
}

// A folder of many bulletins of a day: `files` bulletins of `stations` land stations each.
QString manyBulletins(const QTemporaryDir& folder, int files, int stations) {
    for (int f = 0; f < files; ++f) {
        QByteArray text = QByteArrayLiteral("SMRO01 YRBK 171200\r\r\nAAXX 17121\r\r\n");
        for (int s = 0; s < stations; ++s) {
            text += QStringLiteral("%1 41560 80%2 10%3 20000 39000 40000 58000=\r\r\n")
                        .arg(10000 + f * stations + s, 5, 10, QLatin1Char('0'))
                        .arg(s % 100, 3, 10, QLatin1Char('0'))
                        .arg(f % 300, 3, 10, QLatin1Char('0'))
                        .toLatin1();
        }
        const QString name = QStringLiteral("bulletin_%1.txt").arg(f, 4, 10, QLatin1Char('0'));
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(text);
    }
    return folder.path();
}

TEST_F(Workbench, ReadsALargeFolderWhileTheWindowAnswers) {
    QTemporaryDir temporary;
    constexpr int kFiles = 400;
    constexpr int kStations = 25;
    const QString folder = manyBulletins(temporary, kFiles, kStations);
    ASSERT_FALSE(folder.isEmpty());

    // The event loop turns while the folder is read: a timer fires, and the progress is told.
    int ticksWhileReading = 0;
    bool progressShown = false;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!window().Loading()) return;
        ++ticksWhileReading;
        progressShown = progressShown || window().ActivityText().startsWith(QStringLiteral("Reading"));
    });
    ticker.start();
    window().Open({folder});
    EXPECT_TRUE(window().Loading());
    EXPECT_EQ(window().Observations().Size(), 0u) << "the window's thread reads nothing itself";
    ASSERT_TRUE(window().WaitUntilRead());
    ticker.stop();
    EXPECT_GT(ticksWhileReading, 0);
    EXPECT_TRUE(progressShown);

    // Complete: what reading the folder at once gives.
    ObservationSet whole;
    whole.Load({folder.toStdString()});
    EXPECT_EQ(window().Observations().Size(), static_cast<std::size_t>(kFiles * kStations));
    EXPECT_EQ(versionsOf(window().Observations()), versionsOf(whole));
    EXPECT_EQ(window().Observations().Files().size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(window().Table()->rowCount(), kFiles * kStations);
    EXPECT_TRUE(window().ActivityText().isEmpty()) << window().ActivityText().toStdString();

    // Another open stops the reading: only what was opened last is shown.
    window().Open({folder});
    window().Open({QString::fromLatin1(kCuba)});
    ASSERT_TRUE(window().WaitUntilRead());
    EXPECT_EQ(window().Observations().Size(), reportsIn({kCuba}));
    EXPECT_EQ(window().Observations().Files().size(), 1u);

    // A window closed while it reads stops and goes.
    auto* closing = new WorkbenchWindow;
    closing->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<WorkbenchWindow> alive(closing);
    closing->show();
    closing->Open({folder});
    EXPECT_TRUE(closing->Loading());
    closing->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(ObservationSetTest, AddPassesOverReportsReadBefore) {
    testApplication();
    const std::vector<std::string> files = {romania(kOriginal1712), romania(kCorrection1712)};
    ObservationSet set;
    set.Load(files);
    const std::multiset<std::string> before = versionsOf(set);
    // The same files read again (a file written once more, or a rescan) add nothing.
    ObservationRequest again;
    again.paths = files;
    const ObservationSet::Added added = set.Add(ReadObservationBatch(again));
    EXPECT_EQ(added.count, 0u);
    EXPECT_EQ(versionsOf(set), before);
    // A correction added later is sorted out with the reports it corrects, as reading all at once does.
    ObservationSet parts;
    parts.Load({files[0]});
    ObservationRequest correction;
    correction.paths = {files[1]};
    const ObservationSet::Added corrected = parts.Add(ReadObservationBatch(correction));
    EXPECT_GT(corrected.count, 0u);
    EXPECT_FALSE(corrected.revised.empty());
    EXPECT_EQ(versionsOf(parts), before);
}

}  // namespace
