#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>

class ObservationSet;
class QLabel;
class QPlainTextEdit;
class QTextEdit;
class QTreeWidget;
class SymbolStore;
class TImageView;

/// The selected station: its station model as the main window draws it (200 x 200), its report with the
/// suspicious and invalid groups marked, the explanation of every group, and every version received.
class StationPanel : public QWidget {
  public:
    explicit StationPanel(const ObservationSet& observations, QWidget* parent = nullptr);
    ~StationPanel() override;

    /// Shows an observation of the set; nothing clears the panel.
    void Show(std::optional<std::size_t> observation);
    std::optional<std::size_t> Shown() const { return m_shown; }

    QString Heading() const;
    QImage ModelPicture() const;
    QString ReportHtml() const;
    QString ExplainText() const;
    /// The rows of the version list, one line each.
    QStringList VersionLines() const;

  private:
    const ObservationSet& m_observations;
    std::unique_ptr<SymbolStore> m_symbols;
    std::optional<std::size_t> m_shown;
    QLabel* m_heading = nullptr;
    QLabel* m_details = nullptr;
    TImageView* m_model = nullptr;
    QTextEdit* m_report = nullptr;
    QTreeWidget* m_versions = nullptr;
    QPlainTextEdit* m_explain = nullptr;
};
