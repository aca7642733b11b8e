#include "app/workbench_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "app/folder_watch.h"
#include "app/map_widget.h"
#include "app/observation_loader.h"
#include "app/report_table_model.h"
#include "app/start_up.h"
#include "app/station_panel.h"
#include "app/time_bar.h"
#include "store/observation_store.h"

namespace {

constexpr int kMostRecentFiles = 10;
const char kRecentKey[] = "workbench/recent";
const char kFolderKey[] = "workbench/lastFolder";
const char kProjectionKey[] = "workbench/projection";
const char kCustomProjectionKey[] = "workbench/customProjection";
const char kGeometryKey[] = "workbench/geometry";
const char kStateKey[] = "workbench/state";

// A store is asked for reports committed by others this often: one look at its largest id.
constexpr int kStorePollMs = 2000;
// Files arriving together (a batch copied in) are read together, once the copying pauses this long.
constexpr int kArrivalPauseMs = 300;

// The projections the menu offers; each is centred on the view when chosen.
enum class ProjectionChoice { Automatic, Mercator, Lambert, NorthPolar, SouthPolar, Robinson, Custom };

struct ProjectionItem {
    const char* key;
    const char* label;
    ProjectionChoice choice;
};

constexpr std::array<ProjectionItem, 7> kProjectionItems = {{
    {"auto", "&Automatic (suits the area)", ProjectionChoice::Automatic},
    {"merc", "&Mercator", ProjectionChoice::Mercator},
    {"lcc", "&Lambert conformal conic", ProjectionChoice::Lambert},
    {"npolar", "&North polar stereographic", ProjectionChoice::NorthPolar},
    {"spolar", "&South polar stereographic", ProjectionChoice::SouthPolar},
    {"robin", "&Robinson", ProjectionChoice::Robinson},
    {"custom", "&Custom PROJ string...", ProjectionChoice::Custom},
}};

// A PROJ string of the kind for the area: central meridian in its middle, the cone's standard parallels a
// sixth of its height inside its edges.
std::optional<std::string> projectionFor(ProjectionChoice choice, const ChartArea& area) {
    const QString lon0 = QString::number(CentralLongitude(area), 'f', 2);
    const double height = area.north - area.south;
    QString text;
    switch (choice) {
        case ProjectionChoice::Automatic:
        case ProjectionChoice::Custom:
            return std::nullopt;
        case ProjectionChoice::Mercator:
            text = QStringLiteral("+proj=merc +lon_0=%1").arg(lon0);
            break;
        case ProjectionChoice::Lambert:
            text = QStringLiteral("+proj=lcc +lat_1=%1 +lat_2=%2 +lat_0=%3 +lon_0=%4")
                       .arg(area.south + height / 6, 0, 'f', 2)
                       .arg(area.north - height / 6, 0, 'f', 2)
                       .arg((area.south + area.north) / 2, 0, 'f', 2)
                       .arg(lon0);
            break;
        case ProjectionChoice::NorthPolar:
            text = QStringLiteral("+proj=stere +lat_0=90 +lat_ts=60 +lon_0=%1").arg(lon0);
            break;
        case ProjectionChoice::SouthPolar:
            text = QStringLiteral("+proj=stere +lat_0=-90 +lat_ts=-60 +lon_0=%1").arg(lon0);
            break;
        case ProjectionChoice::Robinson:
            text = QStringLiteral("+proj=robin +lon_0=%1").arg(lon0);
            break;
    }
    return (text + QStringLiteral(" +datum=WGS84 +units=m")).toStdString();
}

QString timeLabel(const std::optional<UtcTime>& time) {
    if (!time) return QObject::tr("no date");
    const UtcParts p = SplitUtcTime(*time);
    return QStringLiteral("%1-%2-%3 %4:%5 UTC")
        .arg(p.year, 4, 10, QLatin1Char('0'))
        .arg(p.month, 2, 10, QLatin1Char('0'))
        .arg(p.day, 2, 10, QLatin1Char('0'))
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'));
}

QPointer<WorkbenchWindow>& theWorkbench() {
    static QPointer<WorkbenchWindow> window;
    return window;
}

// The workbench's settings, apart from anything else the program keeps.
QSettings workbenchSettings() { return QSettings(QStringLiteral("Vantrel"), QStringLiteral("workbench")); }

}  // namespace

WorkbenchWindow* CurrentWorkbench() { return theWorkbench(); }

QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) files << url.toLocalFile();
    }
    return files;
}

WorkbenchWindow* OpenWorkbench(const QStringList& paths) {
    QPointer<WorkbenchWindow>& window = theWorkbench();
    if (window == nullptr) {
        window = new WorkbenchWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    if (!paths.isEmpty()) window->Open(paths);
    return window;
}

WorkbenchWindow::WorkbenchWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(tr("Vantrel Chart"));
    setWindowIcon(ApplicationIcon());
    setAcceptDrops(true);
    // Most of the screen: the chart wants the room.
    QSize size(1500, 920);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) size = screen->availableSize() * 0.95;
    resize(size);

    // The list: filter text and state above the table.
    auto* listSide = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(4, 4, 0, 4);
    auto* filters = new QHBoxLayout;
    m_filterText = new QLineEdit(listSide);
    m_filterText->setPlaceholderText(tr("Filter: station, name, time... (Ctrl+F)"));
    m_filterText->setClearButtonEnabled(true);
    m_stateChoice = new QComboBox(listSide);
    m_stateChoice->setAccessibleName(tr("Status filter"));
    for (const char* label :
         {"All reports", "Decoded", "Suspicious", "Invalid", "Not placed", "NIL", "Suspicious or worse"}) {
        m_stateChoice->addItem(tr(label));
    }
    filters->addWidget(m_filterText, 1);
    filters->addWidget(m_stateChoice);
    listLayout->addLayout(filters);

    m_table = new ReportTableModel(m_observations, this);
    m_filter = new ReportFilterModel(this);
    m_filter->setSourceModel(m_table);
    m_view = new QTableView(listSide);
    m_view->setModel(m_filter);
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(-1, Qt::AscendingOrder);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listLayout->addWidget(m_view, 1);

    // The chart over the time bar.
    auto* mapSide = new QWidget(this);
    auto* mapLayout = new QVBoxLayout(mapSide);
    mapLayout->setContentsMargins(0, 4, 0, 0);
    mapLayout->setSpacing(0);
    m_map = new MapWidget(mapSide);
    m_timeBar = new TimeBar(mapSide);
    mapLayout->addWidget(m_map, 1);
    mapLayout->addWidget(m_timeBar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(listSide);
    splitter->addWidget(mapSide);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The chart gets half the window; the list and the station panel a quarter each.
    const int listWidth = size.width() * 27 / 100;
    splitter->setSizes({listWidth, size.width() - listWidth});
    setCentralWidget(splitter);

    m_panel = new StationPanel(m_observations, this);
    auto* dock = new QDockWidget(tr("Station"), this);
    dock->setObjectName(QStringLiteral("stationDock"));
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    dock->setWidget(m_panel);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    resizeDocks({dock}, {size.width() * 23 / 100}, Qt::Horizontal);

    m_status = new QLabel(this);
    // A normal widget, so that a message (what could not be read) takes its place for a while.
    statusBar()->addWidget(m_status, 1);
    m_activity = new QLabel(this);
    statusBar()->addPermanentWidget(m_activity);
    m_progress = new QProgressBar(this);
    m_progress->setMaximumWidth(200);
    m_progress->setAccessibleName(tr("Reading progress"));
    m_progress->hide();
    statusBar()->addPermanentWidget(m_progress);

    m_loader = std::make_unique<ObservationLoader>();
    m_loader->onProgress = [this](std::size_t done, std::size_t total) { showProgress(done, total); };
    m_loader->onRead = [this](ObservationBatch batch, bool replaces) { read(std::move(batch), replaces); };
    m_loader->onIdle = [this] {
        m_progress->hide();
        if (m_waiting != nullptr) m_waiting->quit();
    };
    m_watch = std::make_unique<FolderWatch>();
    m_watch->onArrivals = [this](std::vector<std::string> files, bool rescan) {
        folderArrivals(std::move(files), rescan);
    };
    m_arrivalPause = new QTimer(this);
    m_arrivalPause->setSingleShot(true);
    m_arrivalPause->setInterval(kArrivalPauseMs);
    connect(m_arrivalPause, &QTimer::timeout, this, [this] { readArrivals(); });
    m_storePoll = new QTimer(this);
    m_storePoll->setInterval(kStorePollMs);
    connect(m_storePoll, &QTimer::timeout, this, [this] { pollStores(); });

    setTabOrder(m_filterText, m_stateChoice);
    setTabOrder(m_stateChoice, m_view);
    setTabOrder(m_view, m_map);

    connect(m_filterText, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_filter->SetText(text); });
    connect(m_stateChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_filter->SetStateFilter(static_cast<ReportFilterModel::StateFilter>(index));
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { selectionChanged(); });
    m_map->onStationClicked = [this](std::size_t observation) { Select(observation, false); };
    m_map->onRendered = [this] { updateStatus(); };
    m_map->describe = [this](std::size_t observation) {
        const Observation& o = m_observations.At(observation);
        const QString name = QString::fromStdString(m_observations.NameOf(observation));
        return QString::fromStdString(o.version.station) +
               (name.isEmpty() ? QString() : QStringLiteral(" ") + name) + QStringLiteral(" (") +
               m_table->index(static_cast<int>(observation), ReportTableModel::kStatus).data().toString() +
               QStringLiteral(")");
    };
    m_timeBar->onTimeChanged = [this](int index) { ShowTime(index); };

    buildMenus();
    QSettings settings = workbenchSettings();
    restoreGeometry(settings.value(kGeometryKey).toByteArray());
    restoreState(settings.value(kStateKey).toByteArray());
    const QString projection = settings.value(kProjectionKey, QStringLiteral("auto")).toString();
    if (projection == QLatin1String("custom")) {
        const QString custom = settings.value(kCustomProjectionKey).toString();
        if (!custom.isEmpty()) SetProjection(custom.toStdString());
    } else if (projection != QLatin1String("auto")) {
        // A kind centred on the area: chosen again once the first chart shows the area.
        setProperty("pendingProjection", projection);
    }
    for (QAction* action : m_projections->actions()) {
        action->setChecked(action->data().toString() == projection);
    }
    updateStatus();
}

WorkbenchWindow::~WorkbenchWindow() {
    // The reading thread lets go before the set it would have filled goes.
    stopLive();
    m_loader.reset();
}

void WorkbenchWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* open = file->addAction(tr("&Open..."), this, [this] { OpenFilesDialog(); });
    open->setShortcut(QKeySequence::Open);
    file->addAction(tr("Open &Folder..."), QKeySequence(tr("Ctrl+Shift+O")), this,
                    [this] { OpenFolderDialog(); });
    file->addAction(tr("&Add Files..."), QKeySequence(tr("Ctrl+Shift+A")), this,
                    [this] { AddFilesDialog(); });
    file->addAction(tr("Add Fol&der..."), QKeySequence(tr("Ctrl+Shift+D")), this,
                    [this] { AddFolderDialog(); });
    file->addAction(tr("Re&load"), QKeySequence::Refresh, this, [this] {
        if (!m_paths.isEmpty()) Open(m_paths);
    });
    m_recent = file->addMenu(tr("Open &Recent"));
    updateRecentMenu();
    file->addSeparator();
    file->addAction(tr("&Export View..."), QKeySequence(tr("Ctrl+E")), this, [this] { exportDialog(); });
    file->addAction(tr("&Print..."), QKeySequence::Print, this, [this] { printView(); });
    file->addSeparator();
    file->addAction(tr("&Close Window"), QKeySequence::Close, this, &QWidget::close);
    // Ctrl+Q whatever the platform's theme says, as the help and README give it.
    QAction* quit =
        file->addAction(tr("&Quit"), QKeySequence(tr("Ctrl+Q")), qApp, &QApplication::closeAllWindows);
    quit->setMenuRole(QAction::QuitRole);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->addAction(tr("Zoom &In"), QKeySequence::ZoomIn, this, [this] { m_map->Zoom(0.5); });
    view->addAction(tr("Zoom &Out"), QKeySequence::ZoomOut, this, [this] { m_map->Zoom(2.0); });
    view->addAction(tr("&Fit to Stations"), QKeySequence(tr("Ctrl+0")), this, [this] { m_map->Fit(); });
    view->addAction(tr("&Centre on Station"), QKeySequence(tr("Ctrl+L")), this, [this] {
        if (m_selected) Select(m_selected, true);
    });
    QMenu* projection = view->addMenu(tr("&Projection"));
    m_projections = new QActionGroup(this);
    for (const ProjectionItem& item : kProjectionItems) {
        QAction* action = projection->addAction(tr(item.label));
        action->setCheckable(true);
        action->setData(QString::fromLatin1(item.key));
        m_projections->addAction(action);
        const QString key = QString::fromLatin1(item.key);
        connect(action, &QAction::triggered, this, [this, key] { ChooseProjection(key); });
    }
    view->addSeparator();
    view->addAction(tr("Find in &List"), QKeySequence::Find, this, [this] {
        m_filterText->setFocus();
        m_filterText->selectAll();
    });
    view->addAction(tr("&Map"), QKeySequence(tr("Ctrl+M")), this, [this] { m_map->setFocus(); });
    view->addAction(tr("Report &List"), QKeySequence(tr("Ctrl+R")), this, [this] { m_view->setFocus(); });

    QMenu* time = menuBar()->addMenu(tr("&Time"));
    QAction* play =
        time->addAction(tr("&Play / Pause"), this, [this] { m_timeBar->SetPlaying(!m_timeBar->Playing()); });
    play->setShortcut(QKeySequence(tr("Ctrl+Space")));
    time->addAction(tr("&Earlier"), QKeySequence(tr("Ctrl+PgUp")), this, [this] { m_timeBar->Step(-1); });
    time->addAction(tr("&Later"), QKeySequence(tr("Ctrl+PgDown")), this, [this] { m_timeBar->Step(1); });

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&Keys"), QKeySequence::HelpContents, this, [this] {
        QMessageBox::information(
            this, tr("Keys"),
            tr("Ctrl+O open files, Ctrl+Shift+O open a folder (each in place of what is open), F5 read them "
               "again\n"
               "Ctrl+Shift+A add files, Ctrl+Shift+D add a folder (or drop with Ctrl held), Ctrl+E export, "
               "Ctrl+P print\n"
               "Ctrl+F filter the list, Ctrl+R the list, Ctrl+M the map\n"
               "On the map: + and - zoom, arrows pan, Ctrl+0 fit, wheel zoom, drag to pan, click a model\n"
               "Ctrl+PgUp / Ctrl+PgDown earlier and later time, Ctrl+Space play or pause"));
    });
}

void WorkbenchWindow::updateRecentMenu() {
    m_recent->clear();
    const QStringList recent = workbenchSettings().value(kRecentKey).toStringList();
    for (int i = 0; i < recent.size(); ++i) {
        const QString entry = recent[i];
        const QStringList paths = entry.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QString label =
            paths.size() == 1
                ? paths.front()
                : tr("%1 and %n more", nullptr, static_cast<int>(paths.size() - 1)).arg(paths.front());
        m_recent->addAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(label), this,
                            [this, paths] { Open(paths); });
    }
    m_recent->setEnabled(!recent.isEmpty());
}

void WorkbenchWindow::Open(const QStringList& paths) { startReading(paths, true); }

void WorkbenchWindow::Add(const QStringList& paths) {
    QStringList fresh;
    for (const QString& path : paths) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        const bool open = std::any_of(m_paths.begin(), m_paths.end(), [&absolute](const QString& known) {
            return QFileInfo(known).absoluteFilePath() == absolute;
        });
        if (!open && !fresh.contains(path)) fresh << path;
    }
    if (fresh.isEmpty()) {
        statusBar()->showMessage(tr("Already open"), 5000);
        return;
    }
    // Nothing open yet: adding is opening.
    startReading(fresh, m_paths.isEmpty() && m_observations.Size() == 0);
}

bool WorkbenchWindow::Loading() const { return m_loader->Busy(); }

bool WorkbenchWindow::WaitUntilRead(int timeoutMs) {
    if (!Loading()) return true;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QEventLoop* outer = std::exchange(m_waiting, &loop);
    loop.exec();
    m_waiting = outer;
    return !Loading();
}

void WorkbenchWindow::startReading(const QStringList& paths, bool replaces) {
    ObservationRequest request;
    for (const QString& path : paths) request.paths.push_back(QFile::encodeName(path).toStdString());
    const QStringList before = m_paths;
    if (replaces) {
        // What was open goes at once, so that nothing of it is taken for what is being read.
        stopLive();
        m_paths = paths;
        m_observations.Replace({});
        showAll({});
    } else {
        m_paths += paths;
        for (const std::string& file : m_observations.Files()) request.skip.insert(file);
    }
    rememberRecent(replaces ? QStringList() : before, m_paths);
    updateTitle();
    // Watched before they are read, so that no file arriving meanwhile is missed; one seen twice is added
    // once.
    watchFolders(paths);
    m_loader->Start(std::move(request), replaces);
    showProgress(0, 0);
}

void WorkbenchWindow::updateTitle() {
    if (m_paths.isEmpty()) return;
    const auto files =
        std::max<std::size_t>(m_observations.Files().size(), static_cast<std::size_t>(m_paths.size()));
    setWindowTitle(tr("%1 - Vantrel Chart")
                       .arg(m_paths.size() == 1 ? QFileInfo(m_paths.front()).fileName()
                                                : tr("%n files", nullptr, static_cast<int>(files))));
}

void WorkbenchWindow::showProgress(std::size_t done, std::size_t total) {
    if (!m_loader->Busy()) return;
    m_progress->setRange(0, static_cast<int>(total));
    m_progress->setValue(static_cast<int>(done));
    m_progress->show();
    m_activity->setText(total == 0 ? tr("Reading...") : tr("Reading... %1%").arg(done * 100 / total));
}

void WorkbenchWindow::read(ObservationBatch batch, bool replaces) {
    if (replaces) {
        const std::string messages = m_observations.Replace(std::move(batch));
        m_activity->clear();
        showAll(messages);
    } else {
        const std::string messages = batch.messages;
        const ObservationSet::Added added = m_observations.Add(std::move(batch));
        showAdded(added, messages);
    }
    updateTitle();
    if (!m_observations.StoreMarks().empty() && !m_storePoll->isActive()) m_storePoll->start();
}

void WorkbenchWindow::showAll(const std::string& messages) {
    m_selected.reset();
    m_table->Reset();
    m_view->resizeColumnsToContents();
    // Long names are cut at the column's edge rather than pushing the state out of sight.
    m_view->setColumnWidth(ReportTableModel::kName,
                           std::min(m_view->columnWidth(ReportTableModel::kName), 140));
    m_panel->Show(std::nullopt);
    m_map->SetSelected(std::nullopt);
    m_timeIndex = -1;
    const int first = m_observations.DefaultTimeIndex();
    showTimes(first, false);
    m_map->Fit();
    ShowTime(first);
    updateStatus();
    if (!messages.empty()) statusBar()->showMessage(QString::fromStdString(messages).trimmed(), 10000);
}

void WorkbenchWindow::showTimes(int current, bool keepPlaying) {
    QStringList labels;
    for (const auto& time : m_observations.Times()) labels << timeLabel(time);
    const bool playing = keepPlaying && m_timeBar->Playing();
    m_timeBar->SetTimes(labels, current);
    if (playing) m_timeBar->SetPlaying(true);
}

void WorkbenchWindow::showAdded(const ObservationSet::Added& added, const std::string& messages) {
    if (!messages.empty()) statusBar()->showMessage(QString::fromStdString(messages).trimmed(), 10000);
    if (added.count == 0) return;
    // What the user sees now: kept, unless it was the latest time, which moves on to the latest.
    const QString shownLabel = m_timeBar->CurrentLabel();
    const bool latestShown = m_timeIndex >= 0 && m_timeIndex == m_timeBar->Count() - 1;
    const bool nothingShown = m_timeIndex < 0;
    const int scrolled = m_view->verticalScrollBar()->value();
    const QModelIndex top = m_filter->mapToSource(m_view->indexAt(QPoint(0, 0)));

    m_table->Added(added.revised);
    if (scrolled > 0 && top.isValid()) {
        const QModelIndex row = m_filter->mapFromSource(top);
        if (row.isValid()) m_view->scrollTo(row, QAbstractItemView::PositionAtTop);
    }
    if (m_selected &&
        std::find(added.revised.begin(), added.revised.end(), *m_selected) != added.revised.end())
        m_panel->Show(m_selected);

    QStringList labels;
    for (const auto& time : m_observations.Times()) labels << timeLabel(time);
    if (nothingShown) {
        const int first = m_observations.DefaultTimeIndex();
        showTimes(first, true);
        m_map->Fit();
        ShowTime(first);
    } else {
        const int index = latestShown ? static_cast<int>(labels.size()) - 1
                                      : std::max(0, static_cast<int>(labels.indexOf(shownLabel)));
        showTimes(index, true);
        if (index != m_timeIndex) {
            ShowTime(index);
        } else {
            // The same time, with what came for it: the view stays where it is.
            ChartStations chart =
                m_observations.StationsAt(m_observations.Times()[static_cast<std::size_t>(index)]);
            m_map->SetStations(std::move(chart.request), std::move(chart.observationOf));
        }
    }
    const QString at = QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss 'UTC'"));
    m_activity->setText(added.count == 1 ? tr("1 new report at %1").arg(at)
                                         : tr("%1 new reports at %2").arg(added.count).arg(at));
    updateStatus();
}

void WorkbenchWindow::watchFolders(const QStringList& paths) {
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir() && !m_watch->Add(QFile::encodeName(path).toStdString()))
            statusBar()->showMessage(tr("Cannot watch %1: new files in it will not be shown").arg(path),
                                     10000);
    }
}

void WorkbenchWindow::folderArrivals(std::vector<std::string> files, bool rescan) {
    m_arrived.insert(files.begin(), files.end());
    m_rescan = m_rescan || rescan;
    m_arrivalPause->start();
}

void WorkbenchWindow::readArrivals() {
    ObservationRequest request;
    if (m_rescan) {
        // The folders searched again for what is not read yet.
        request.paths = m_watch->Folders();
        for (const std::string& file : m_observations.Files()) request.skip.insert(file);
    }
    for (const std::string& file : m_arrived) {
        // A store open is polled; it and SQLite's files beside it change with every commit.
        const bool store = std::any_of(m_observations.StoreMarks().begin(), m_observations.StoreMarks().end(),
                                       [&file](const auto& mark) {
                                           const std::string& path = mark.first;
                                           return file == path || file == path + "-wal" ||
                                                  file == path + "-shm" || file == path + "-journal";
                                       });
        if (!store) request.paths.push_back(file);
    }
    m_arrived.clear();
    m_rescan = false;
    if (request.paths.empty()) return;
    m_loader->Start(std::move(request), false);
}

void WorkbenchWindow::pollStores() {
    // A reading under way may be this store's own; the next look finds what it leaves.
    if (m_loader->Busy()) return;
    ObservationRequest request;
    for (const auto& [path, mark] : m_observations.StoreMarks()) {
        try {
            std::unique_ptr<ObservationStore>& probe = m_storeProbes[path];
            if (!probe) probe = std::make_unique<ObservationStore>(path, ObservationStore::Access::ReadOnly);
            if (probe->LastReportId() > mark) {
                request.paths.push_back(path);
                request.storeMarks[path] = mark;
            }
        } catch (const StoreError& error) {
            // Gone or locked for now: asked again at the next look.
            m_storeProbes.erase(path);
            statusBar()->showMessage(QString::fromStdString(error.what()), kStorePollMs);
        }
    }
    if (!request.paths.empty()) m_loader->Start(std::move(request), false);
}

void WorkbenchWindow::stopLive() {
    m_loader->CancelAll();
    m_watch->Clear();
    m_arrivalPause->stop();
    m_arrived.clear();
    m_rescan = false;
    m_storePoll->stop();
    m_storeProbes.clear();
}

void WorkbenchWindow::rememberRecent(const QStringList& replaced, const QStringList& paths) {
    if (paths.isEmpty()) return;
    QSettings settings = workbenchSettings();
    const QFileInfo first(paths.back());
    settings.setValue(kFolderKey, first.isDir() ? first.absoluteFilePath() : first.absolutePath());
    const auto entryOf = [](const QStringList& list) {
        QStringList absolute;
        for (const QString& path : list) absolute << QFileInfo(path).absoluteFilePath();
        return absolute.join(QLatin1Char('\n'));
    };
    QStringList recent = settings.value(kRecentKey).toStringList();
    // What grew by Add takes the place of what it was.
    if (!replaced.isEmpty()) recent.removeAll(entryOf(replaced));
    const QString entry = entryOf(paths);
    recent.removeAll(entry);
    recent.prepend(entry);
    while (recent.size() > kMostRecentFiles) recent.removeLast();
    settings.setValue(kRecentKey, recent);
    updateRecentMenu();
}

void WorkbenchWindow::OpenFilesDialog() {
    const QString folder = workbenchSettings().value(kFolderKey).toString();
    const QStringList files = QFileDialog::getOpenFileNames(
        this, tr("Open bulletins"), folder,
        tr("Bulletins and reports (*.txt *.TXT *.gz *.0* *.bin *.syn *.synop);;All files (*)"));
    if (!files.isEmpty()) Open(files);
}

void WorkbenchWindow::OpenFolderDialog() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Open a folder of bulletins"), workbenchSettings().value(kFolderKey).toString());
    if (!folder.isEmpty()) Open({folder});
}

void WorkbenchWindow::AddFilesDialog() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, tr("Add bulletins"), workbenchSettings().value(kFolderKey).toString(),
        tr("Bulletins and reports (*.txt *.TXT *.gz *.0* *.bin *.syn *.synop);;All files (*)"));
    if (!files.isEmpty()) Add(files);
}

void WorkbenchWindow::AddFolderDialog() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Add a folder of bulletins"), workbenchSettings().value(kFolderKey).toString());
    if (!folder.isEmpty()) Add({folder});
}

void WorkbenchWindow::ShowTime(int index) {
    const auto& times = m_observations.Times();
    if (index < 0 || index >= static_cast<int>(times.size())) {
        m_map->SetStations({}, {});
        m_timeIndex = -1;
        return;
    }
    m_timeIndex = index;
    if (m_timeBar->Current() != index) m_timeBar->SetCurrent(index);
    ChartStations chart = m_observations.StationsAt(times[static_cast<std::size_t>(index)]);
    m_map->SetStations(std::move(chart.request), std::move(chart.observationOf));
    // The selection follows its station into the new time, when the station reported then.
    if (m_selected) {
        const std::string station = m_observations.At(*m_selected).version.station;
        std::optional<std::size_t> same;
        for (std::size_t i = 0; i < m_observations.Size(); ++i) {
            const Observation& o = m_observations.At(i);
            if (o.version.current && o.version.station == station &&
                o.version.observedAt == times[static_cast<std::size_t>(index)])
                same = i;
        }
        if (same && same != m_selected) Select(same, false);
    }
    const QString pending = property("pendingProjection").toString();
    if (!pending.isEmpty()) {
        m_map->RenderPending();
        setProperty("pendingProjection", QVariant());
        ChooseProjection(pending);
    }
}

void WorkbenchWindow::Select(std::optional<std::size_t> observation, bool centre) {
    m_selected = observation;
    m_panel->Show(observation);
    m_map->SetSelected(observation);
    if (!observation) return;
    const Observation& o = m_observations.At(*observation);
    // A current version of another time brings its chart.
    if (o.version.current && !o.source.nil) {
        const auto& times = m_observations.Times();
        const auto at = std::find(times.begin(), times.end(), o.version.observedAt);
        const int index = at == times.end() ? -1 : static_cast<int>(at - times.begin());
        if (index >= 0 && index != m_timeIndex) {
            m_timeBar->SetCurrent(index);
        }
    }
    if (centre) {
        if (const auto position = m_observations.PositionOf(*observation)) {
            m_map->RenderPending();
            m_map->CentreOn(*position);
        }
    }
    if (!m_selecting) {
        const QModelIndex source = m_table->index(static_cast<int>(*observation), 0);
        const QModelIndex row = m_filter->mapFromSource(source);
        if (row.isValid()) {
            m_selecting = true;
            m_view->selectionModel()->setCurrentIndex(
                row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_view->scrollTo(row);
            m_selecting = false;
        }
    }
    updateStatus();
}

void WorkbenchWindow::selectionChanged() {
    if (m_selecting) return;
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    if (!current.isValid()) return;
    const auto observation =
        static_cast<std::size_t>(current.data(ReportTableModel::kObservationRole).toULongLong());
    m_selecting = true;
    Select(observation, true);
    m_selecting = false;
}

void WorkbenchWindow::SetProjection(std::optional<std::string> projection) {
    m_map->SetProjection(std::move(projection));
}

void WorkbenchWindow::ChooseProjection(const QString& key) {
    QSettings settings = workbenchSettings();
    ProjectionChoice choice = ProjectionChoice::Automatic;
    for (const ProjectionItem& item : kProjectionItems) {
        if (key == QLatin1String(item.key)) choice = item.choice;
    }
    if (choice == ProjectionChoice::Custom) {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, tr("Custom projection"),
                                  tr("PROJ string or CRS (e.g. +proj=laea +lat_0=45 +lon_0=25, EPSG:3035):"),
                                  QLineEdit::Normal, settings.value(kCustomProjectionKey).toString(), &ok);
        if (!ok || text.trimmed().isEmpty()) return;
        settings.setValue(kCustomProjectionKey, text.trimmed());
        SetProjection(text.trimmed().toStdString());
    } else if (choice == ProjectionChoice::Automatic) {
        SetProjection(std::nullopt);
    } else {
        m_map->RenderPending();
        const ChartResult& result = m_map->Result();
        const ChartArea area = m_map->Picture().isNull() ? ChartArea{-30, 60, 20, 75} : result.area;
        SetProjection(projectionFor(choice, area));
    }
    settings.setValue(kProjectionKey, key);
    for (QAction* action : m_projections->actions()) action->setChecked(action->data().toString() == key);
}

QString WorkbenchWindow::ExportView(const QString& fileName) {
    const std::optional<ChartFormat> format = ChartFormatOf(QFile::encodeName(fileName).toStdString());
    if (!format) return tr("The file name must end in .png, .svg or .pdf.");
    m_map->RenderPending();
    const ChartRequest request = m_map->RequestAt(m_map->width(), m_map->height());
    const ChartResult result = RenderChart(request, *format);
    if (result.bytes.empty()) {
        return result.errors.empty() ? tr("Nothing to export.")
                                     : QString::fromStdString(result.errors.front());
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(result.bytes.data(), static_cast<qint64>(result.bytes.size())) !=
            static_cast<qint64>(result.bytes.size()) ||
        !file.commit()) {
        return tr("Cannot write %1: %2").arg(fileName, file.errorString());
    }
    return {};
}

void WorkbenchWindow::exportDialog() {
    QSettings settings = workbenchSettings();
    QString selected;
    const QString name = QFileDialog::getSaveFileName(
        this, tr("Export the view"), settings.value(kFolderKey).toString() + QStringLiteral("/chart.png"),
        tr("PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"), &selected);
    if (name.isEmpty()) return;
    const QString problem = ExportView(name);
    if (problem.isEmpty()) {
        statusBar()->showMessage(tr("Exported %1").arg(name), 5000);
    } else {
        QMessageBox::warning(this, tr("Export"), problem);
    }
}

void WorkbenchWindow::printView() {
    m_map->RenderPending();
    if (m_map->Picture().isNull()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(m_map->width() > m_map->height() ? QPageLayout::Landscape
                                                                : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintView(printer);
}

void WorkbenchWindow::PrintView(QPrinter& printer) {
    // The view drawn afresh as vectors, so that lines and text stay sharp at the printer's resolution; the
    // same request, so the same models.
    m_map->RenderPending();
    const ChartResult chart =
        RenderChart(m_map->RequestAt(m_map->width(), m_map->height()), ChartFormat::Svg);
    if (chart.bytes.empty()) return;
    QSvgRenderer drawing(QByteArray(chart.bytes.data(), static_cast<qsizetype>(chart.bytes.size())));
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    QSize size = drawing.defaultSize();
    size.scale(page.size(), Qt::KeepAspectRatio);
    drawing.render(&painter, QRectF(page.x(), page.y(), size.width(), size.height()));
}

void WorkbenchWindow::updateStatus() {
    const ChartResult& result = m_map->Result();
    int suspicious = 0;
    int invalid = 0;
    int nil = 0;
    for (std::size_t i = 0; i < m_observations.Size(); ++i) {
        const ReportState state = StateOf(m_observations, i);
        if (state == ReportState::Suspicious) ++suspicious;
        if (state == ReportState::Invalid || state == ReportState::NotPlaced) ++invalid;
        if (state == ReportState::Nil) ++nil;
    }
    if (m_observations.Size() == 0) {
        m_status->setText(tr("Open bulletins or reports: File > Open (Ctrl+O), or drop files on the window"));
        return;
    }
    m_status->setText(
        tr("%1 reports   |   chart: %2 drawn, %3 left out for room, %4 outside the view, %5 without "
           "position   |   %6 suspicious, %7 invalid, %8 NIL")
            .arg(m_observations.Size())
            .arg(result.drawn)
            .arg(result.leftOut)
            .arg(result.outsideMap)
            .arg(result.withoutPosition)
            .arg(suspicious)
            .arg(invalid)
            .arg(nil));
}

QString WorkbenchWindow::StatusText() const { return m_status->text(); }

QString WorkbenchWindow::ActivityText() const { return m_activity->text(); }

void WorkbenchWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void WorkbenchWindow::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    // As in a file manager, a modifier changes what a drop does: with Ctrl it adds to what is open.
    if ((event->modifiers() & Qt::ControlModifier) != 0) {
        Add(files);
    } else {
        Open(files);
    }
}

void WorkbenchWindow::closeEvent(QCloseEvent* event) {
    m_timeBar->SetPlaying(false);
    stopLive();
    QSettings settings = workbenchSettings();
    settings.setValue(kGeometryKey, saveGeometry());
    settings.setValue(kStateKey, saveState());
    QMainWindow::closeEvent(event);
}
