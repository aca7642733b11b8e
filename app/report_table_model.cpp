#include "app/report_table_model.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <array>

#include "app/observation_set.h"

namespace {

struct StateLook {
    const char* text;
    QColor colour;
};

// Colours of the state column: the same ones mark the groups in the station panel.
constexpr std::array<StateLook, 5> kStateLooks = {{
    {"decoded", QColor(0x2e, 0x7d, 0x32)},
    {"suspicious", QColor(0xb2, 0x6a, 0x00)},
    {"invalid", QColor(0xc6, 0x28, 0x28)},
    {"not placed", QColor(0x8e, 0x24, 0xaa)},
    {"NIL", QColor(0x75, 0x75, 0x75)},
}};

QString formName(ReportForm form) {
    for (const ReportFormGroup& group : kReportFormGroups) {
        if (group.form == form)
            return QString::fromLatin1(group.group.data(), static_cast<qsizetype>(group.group.size()));
    }
    return QStringLiteral("?");
}

QString timeText(const std::optional<UtcTime>& time) {
    if (!time) return QStringLiteral("—");
    const UtcParts p = SplitUtcTime(*time);
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(p.year, 4, 10, QLatin1Char('0'))
        .arg(p.month, 2, 10, QLatin1Char('0'))
        .arg(p.day, 2, 10, QLatin1Char('0'))
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'));
}

QString versionText(const ObservationVersion& v) {
    QString text = v.revision.kind == BulletinRevision::Original ? QStringLiteral("original")
                                                                 : QString::fromStdString(v.revision.text());
    if (v.duplicateOf != 0) {
        text += QStringLiteral(" (repeat)");
    } else if (!v.current) {
        text += QStringLiteral(" (replaced)");
    }
    return text;
}

}  // namespace

ReportState StateOf(const ObservationSet& observations, std::size_t index) {
    const Observation& o = observations.At(index);
    if (o.source.nil) return ReportState::Nil;
    switch (o.report.verdict.worst) {
        case GroupStatus::Decoded:
            return ReportState::Decoded;
        case GroupStatus::Suspicious:
            return ReportState::Suspicious;
        case GroupStatus::Invalid:
            return ReportState::Invalid;
        case GroupStatus::NotPlaced:
            return ReportState::NotPlaced;
    }
    return ReportState::Invalid;
}

ReportTableModel::ReportTableModel(const ObservationSet& observations, QObject* parent)
    : QAbstractTableModel(parent),
      m_observations(observations),
      m_rows(static_cast<int>(observations.Size())) {}

void ReportTableModel::Reset() {
    beginResetModel();
    m_rows = static_cast<int>(m_observations.Size());
    endResetModel();
}

void ReportTableModel::Added(const std::vector<std::size_t>& revised) {
    const int rows = static_cast<int>(m_observations.Size());
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    for (const std::size_t row : revised) {
        const int at = static_cast<int>(row);
        if (at < m_rows) emit dataChanged(index(at, 0), index(at, kColumnCount - 1));
    }
}

int ReportTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int ReportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const Observation& o = m_observations.At(row);
    const ReportState state = StateOf(m_observations, row);
    const StateLook& look = kStateLooks.at(static_cast<std::size_t>(state));
    if (role == kObservationRole) return QVariant::fromValue<qulonglong>(row);
    if (role == kStateRole) return static_cast<int>(state);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case kStation:
                return QString::fromStdString(o.version.station);
            case kName:
                return QString::fromStdString(m_observations.NameOf(row));
            case kTime:
                return timeText(o.version.observedAt);
            case kType:
                return formName(o.source.form);
            case kVersion:
                return versionText(o.version);
            case kStatus:
                return QString::fromLatin1(look.text);
            default:
                return {};
        }
    }
    if (role == Qt::ForegroundRole && index.column() == kStatus) return QBrush(look.colour);
    if (role == Qt::ForegroundRole && !o.version.current) return QBrush(QColor(0x90, 0x90, 0x90));
    if (role == Qt::DecorationRole && index.column() == kStatus) return look.colour;
    if (role == Qt::ToolTipRole) return QString::fromStdString(o.source.text);
    return {};
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const std::array<const char*, kColumnCount> kTitles = {"Status",         "Station", "Name",
                                                                  "Observed (UTC)", "Type",    "Version"};
    return QString::fromLatin1(kTitles.at(static_cast<std::size_t>(section)));
}

ReportFilterModel::ReportFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void ReportFilterModel::SetText(const QString& text) {
    m_text = text.trimmed();
    invalidateRowsFilter();
}

void ReportFilterModel::SetStateFilter(StateFilter filter) {
    m_state = filter;
    invalidateRowsFilter();
}

bool ReportFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QAbstractItemModel* model = sourceModel();
    const auto state = static_cast<ReportState>(
        model->index(sourceRow, 0, sourceParent).data(ReportTableModel::kStateRole).toInt());
    switch (m_state) {
        case StateFilter::All:
            break;
        case StateFilter::Decoded:
            if (state != ReportState::Decoded) return false;
            break;
        case StateFilter::Suspicious:
            if (state != ReportState::Suspicious) return false;
            break;
        case StateFilter::Invalid:
            if (state != ReportState::Invalid) return false;
            break;
        case StateFilter::NotPlaced:
            if (state != ReportState::NotPlaced) return false;
            break;
        case StateFilter::Nil:
            if (state != ReportState::Nil) return false;
            break;
        case StateFilter::Problems:
            if (state == ReportState::Decoded || state == ReportState::Nil) return false;
            break;
    }
    if (m_text.isEmpty()) return true;
    for (int column = 0; column < model->columnCount(sourceParent); ++column) {
        if (model->index(sourceRow, column, sourceParent)
                .data()
                .toString()
                .contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool ReportFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // The status sorts by severity, not by its word; equal keys keep the input order.
    if (left.column() == ReportTableModel::kStatus) {
        const int a = left.data(ReportTableModel::kStateRole).toInt();
        const int b = right.data(ReportTableModel::kStateRole).toInt();
        if (a != b) return a < b;
    } else {
        const int order = QString::localeAwareCompare(left.data().toString(), right.data().toString());
        if (order != 0) return order < 0;
    }
    return left.row() < right.row();
}
