#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <cstddef>
#include <vector>

class ObservationSet;

/// How a report came out of its reading, as the list shows and filters it.
enum class ReportState { Decoded, Suspicious, Invalid, NotPlaced, Nil };

/// The report list: one row per report read (every version), in input order.
class ReportTableModel : public QAbstractTableModel {
  public:
    enum Column { kStatus, kStation, kName, kTime, kType, kVersion, kColumnCount };
    /// The row's observation index (a size_t) under this role, and the ReportState under kStateRole.
    static constexpr int kObservationRole = Qt::UserRole + 1;
    static constexpr int kStateRole = Qt::UserRole + 2;

    explicit ReportTableModel(const ObservationSet& observations, QObject* parent = nullptr);

    /// Tells the views that the observations were read afresh.
    void Reset();
    /// Tells the views of the observations added at the end of the set since, and of those whose versions
    /// changed with them.
    void Added(const std::vector<std::size_t>& revised);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    const ObservationSet& m_observations;
    // The rows the views know of: the set grows before they are told.
    int m_rows = 0;
};

/// The state of one observation of the set.
ReportState StateOf(const ObservationSet& observations, std::size_t index);

/// The list's sorting and filtering: a text found in any column (case ignored) and a state.
class ReportFilterModel : public QSortFilterProxyModel {
  public:
    /// Which states pass: all, one state, or every state worse than decoded.
    enum class StateFilter { All, Decoded, Suspicious, Invalid, NotPlaced, Nil, Problems };

    explicit ReportFilterModel(QObject* parent = nullptr);

    void SetText(const QString& text);
    void SetStateFilter(StateFilter filter);

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

  private:
    QString m_text;
    StateFilter m_state = StateFilter::All;
};
