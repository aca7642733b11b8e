#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/observation_set.h"

class FolderWatch;
class MapWidget;
class ObservationLoader;
class ObservationStore;
class QActionGroup;
class QComboBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPrinter;
class QProgressBar;
class QTableView;
class QTimer;
class ReportFilterModel;
class ReportTableModel;
class StationPanel;
class TimeBar;

/// The workbench: the reports of the files opened in a list, the chart of one observation time, the time
/// bar, and the selected station's model, report, versions and explanation.
class WorkbenchWindow : public QMainWindow {
  public:
    explicit WorkbenchWindow(QWidget* parent = nullptr);
    ~WorkbenchWindow() override;

    /// Reads the files and folders in place of what was open, away from the window's thread, and shows the
    /// default time once they are read. Folders among them are watched and stores polled: what arrives is
    /// added as Add adds it.
    void Open(const QStringList& paths);
    /// Reads the files and folders and adds their reports to what is open, leaving the selection, the view
    /// and the time shown as they are (the latest time, when it was shown, moves on to a later one that
    /// came). Paths already open are passed over.
    void Add(const QStringList& paths);
    /// Asks for files to open.
    void OpenFilesDialog();
    /// Asks for a folder to open with everything under it.
    void OpenFolderDialog();
    /// Asks for files to add.
    void AddFilesDialog();
    /// Asks for a folder to add with everything under it.
    void AddFolderDialog();
    /// Whether something is being read.
    bool Loading() const;
    /// Runs the event loop until nothing is being read, at most `timeoutMs`; false when it was still reading.
    bool WaitUntilRead(int timeoutMs = 60000);
    /// Shows the time of that index of Times().
    void ShowTime(int index);
    /// Selects an observation: its row, its model on the map, the station panel; with `centre` the map
    /// moves its centre to the station.
    void Select(std::optional<std::size_t> observation, bool centre);
    /// Writes the present view as PNG, SVG or PDF by the name's ending; the message, empty on success.
    QString ExportView(const QString& fileName);
    /// Prints the present view on the printer, as large as the page allows.
    void PrintView(QPrinter& printer);
    /// Chooses a projection: a PROJ string, or nothing for the one the area suits.
    void SetProjection(std::optional<std::string> projection);
    /// Chooses a projection of the menu by its key ("auto", "merc", "lcc", "npolar", "spolar", "robin",
    /// "custom", which asks for the PROJ string), centred on the present view, and keeps the choice.
    void ChooseProjection(const QString& key);

    const ObservationSet& Observations() const { return m_observations; }
    ReportTableModel* Table() const { return m_table; }
    ReportFilterModel* Filter() const { return m_filter; }
    QTableView* TableView() const { return m_view; }
    MapWidget* Map() const { return m_map; }
    StationPanel* Panel() const { return m_panel; }
    TimeBar* Times() const { return m_timeBar; }
    QLineEdit* FilterText() const { return m_filterText; }
    QComboBox* StateChoice() const { return m_stateChoice; }
    QString StatusText() const;
    /// What the status bar says of reading: the progress of a reading, or how many reports arrived last.
    QString ActivityText() const;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void startReading(const QStringList& paths, bool replaces);
    void read(ObservationBatch batch, bool replaces);
    void showAll(const std::string& messages);
    void showAdded(const ObservationSet::Added& added, const std::string& messages);
    void showTimes(int current, bool keepPlaying);
    void watchFolders(const QStringList& paths);
    void folderArrivals(std::vector<std::string> files, bool rescan);
    void readArrivals();
    void pollStores();
    void stopLive();
    void rememberRecent(const QStringList& replaced, const QStringList& paths);
    void showProgress(std::size_t done, std::size_t total);
    void updateTitle();
    void buildMenus();
    void updateRecentMenu();
    void updateStatus();
    void selectionChanged();
    void exportDialog();
    void printView();

    ObservationSet m_observations;
    ReportTableModel* m_table = nullptr;
    ReportFilterModel* m_filter = nullptr;
    QTableView* m_view = nullptr;
    QLineEdit* m_filterText = nullptr;
    QComboBox* m_stateChoice = nullptr;
    MapWidget* m_map = nullptr;
    StationPanel* m_panel = nullptr;
    TimeBar* m_timeBar = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_activity = nullptr;
    QProgressBar* m_progress = nullptr;
    std::unique_ptr<ObservationLoader> m_loader;
    std::unique_ptr<FolderWatch> m_watch;
    QTimer* m_arrivalPause = nullptr;
    QTimer* m_storePoll = nullptr;
    std::set<std::string> m_arrived;  // files arrived in a watched folder, read after a short pause
    bool m_rescan = false;
    std::map<std::string, std::unique_ptr<ObservationStore>> m_storeProbes;
    QEventLoop* m_waiting = nullptr;  // WaitUntilRead's, ended when nothing is left to read
    QMenu* m_recent = nullptr;
    QActionGroup* m_projections = nullptr;
    QStringList m_paths;  // what was opened last, for Reload
    std::optional<std::size_t> m_selected;
    int m_timeIndex = -1;
    bool m_selecting = false;
};

/// Opens the files in the workbench, making it when there is none yet (it deletes itself when closed),
/// and brings it to the front. Returns it.
WorkbenchWindow* OpenWorkbench(const QStringList& paths);

/// The workbench, when open.
WorkbenchWindow* CurrentWorkbench();

/// The files that a drop carries, as local paths; empty when it carries none.
QStringList DroppedFiles(const QMimeData* data);
