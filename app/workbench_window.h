#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>

#include "app/observation_set.h"

class MapWidget;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPrinter;
class QTableView;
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

    /// Reads the files and folders (replacing what was open) and shows the default time.
    void Open(const QStringList& paths);
    /// Asks for files to open.
    void OpenFilesDialog();
    /// Asks for a folder to open with everything under it.
    void OpenFolderDialog();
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

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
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
