#include "app/station_panel.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>
#include <string>
#include <vector>

#include "app/observation_set.h"
#include "command/decode_command.h"
#include "platform/controls.h"
#include "platform/image.h"
#include "plot/symbol_store.h"
#include "report/report_writers.h"

namespace {

// The marks of the groups, as the list's state colours.
const char* markStyle(GroupStatus status) {
    switch (status) {
        case GroupStatus::Decoded:
            return nullptr;
        case GroupStatus::Suspicious:
            return "background:#ffe0a6;color:#7a4a00";
        case GroupStatus::Invalid:
            return "background:#ffc9c9;color:#a00000;font-weight:bold";
        case GroupStatus::NotPlaced:
            return "background:#ead1f5;color:#6a1b9a";
    }
    return nullptr;
}

QString escaped(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toHtmlEscaped();
}

// The report text with each group that is not decoded in its colour, then what is wrong with each.
QString reportHtml(const Observation& o) {
    QString html = QStringLiteral("<div style=\"font-family:monospace\">");
    QStringList notes;
    if (o.source.nil) {
        html += escaped(o.source.text) + QStringLiteral("</div>");
        return html + QStringLiteral("<p><i>NIL: the station sent no observation.</i></p>");
    }
    const SynopReport& report = o.report;
    std::size_t at = 0;
    for (const ReportGroup& group : report.groups) {
        if (group.offset < at || group.offset > report.text.size()) continue;
        html += escaped(std::string_view(report.text).substr(at, group.offset - at));
        const std::string_view text = report.groupText(group);
        if (const char* style = markStyle(group.status)) {
            html +=
                QStringLiteral("<span style=\"%1\">%2</span>").arg(QString::fromLatin1(style), escaped(text));
            notes << QStringLiteral("<li><span style=\"%1\">%2</span> %3</li>")
                         .arg(QString::fromLatin1(style), escaped(text), escaped(group.message));
        } else {
            html += escaped(text);
        }
        at = group.offset + group.length;
    }
    if (at < report.text.size()) html += escaped(std::string_view(report.text).substr(at));
    html += QStringLiteral("</div>");
    for (const MissingGroup& missing : report.missing) {
        notes << QStringLiteral("<li><span style=\"%1\">missing %2</span> %3</li>")
                     .arg(QString::fromLatin1(markStyle(missing.status)), escaped(missing.form),
                          escaped(missing.message));
    }
    if (!notes.isEmpty())
        html += QStringLiteral("<ul style=\"margin-left:-20px\">") + notes.join(QString()) + "</ul>";
    return html;
}

std::vector<std::string> groupsOf(const std::string& text) {
    std::vector<std::string> groups;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(' ', start);
        std::string group = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!group.empty() && group.back() == '=') group.pop_back();
        if (!group.empty()) groups.push_back(group);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return groups;
}

// What a version changed against the one before: groups replaced in place when the count is the same,
// else the groups added and removed.
QString changesBetween(const std::string& before, const std::string& after) {
    const std::vector<std::string> a = groupsOf(before);
    const std::vector<std::string> b = groupsOf(after);
    QStringList changes;
    if (a.size() == b.size()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) changes << QString::fromStdString(a[i] + " → " + b[i]);
        }
    } else {
        const std::multiset<std::string> inA(a.begin(), a.end());
        const std::multiset<std::string> inB(b.begin(), b.end());
        for (const std::string& g : b) {
            if (inA.count(g) == 0) changes << QString::fromStdString("+" + g);
        }
        for (const std::string& g : a) {
            if (inB.count(g) == 0) changes << QString::fromStdString("−" + g);
        }
    }
    return changes.isEmpty() ? QStringLiteral("same text") : changes.join(QStringLiteral(", "));
}

QString versionState(const ObservationVersion& v) {
    if (v.duplicateOf != 0) return QStringLiteral("repeat of %1").arg(v.duplicateOf);
    if (v.current) return QStringLiteral("current");
    if (v.supersededBy != 0) return QStringLiteral("replaced by %1").arg(v.supersededBy);
    return QStringLiteral("replaced");
}

}  // namespace

StationPanel::StationPanel(const ObservationSet& observations, QWidget* parent)
    : QWidget(parent),
      m_observations(observations),
      m_symbols(std::make_unique<SymbolStore>(ResourceRoot())) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    m_heading = new QLabel(tr("No station selected"), this);
    QFont headingFont = m_heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details = new QLabel(tr("Click a station model on the map or a row of the list."), this);
    m_details->setWordWrap(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_model = new TImageView(this);
    m_model->setFixedSize(TImage::kWidth, TImage::kHeight);
    m_model->setToolTip(tr("The station model as the main window draws it"));

    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(m_heading);
    titles->addWidget(m_details);
    titles->addStretch(1);
    top->addWidget(m_model);
    top->addLayout(titles, 1);
    layout->addLayout(top);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    layout->addWidget(new QLabel(tr("Report"), this));
    m_report = new QTextEdit(this);
    m_report->setReadOnly(true);
    m_report->setMaximumHeight(130);
    m_report->setAccessibleName(tr("Report text"));
    layout->addWidget(m_report);

    layout->addWidget(new QLabel(tr("Versions"), this));
    m_versions = new QTreeWidget(this);
    m_versions->setRootIsDecorated(false);
    m_versions->setHeaderLabels({tr("#"), tr("BBB"), tr("Received (UTC)"), tr("State"), tr("Changes")});
    m_versions->setMaximumHeight(110);
    m_versions->header()->setStretchLastSection(true);
    layout->addWidget(m_versions);

    layout->addWidget(new QLabel(tr("Explanation"), this));
    m_explain = new QPlainTextEdit(this);
    m_explain->setReadOnly(true);
    m_explain->setFont(fixed);
    m_explain->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_explain, 1);
}

StationPanel::~StationPanel() = default;

void StationPanel::Show(std::optional<std::size_t> observation) {
    m_shown = observation;
    m_versions->clear();
    if (!observation || *observation >= m_observations.Size()) {
        m_shown.reset();
        m_heading->setText(tr("No station selected"));
        m_details->setText(tr("Click a station model on the map or a row of the list."));
        m_model->Picture().ClearPicture();
        m_model->update();
        m_report->clear();
        m_explain->clear();
        return;
    }
    const std::size_t index = *observation;
    const Observation& o = m_observations.At(index);
    const std::string name = m_observations.NameOf(index);
    m_heading->setText(QString::fromStdString(o.version.station) +
                       (name.empty() ? QString() : QStringLiteral("  ") + QString::fromStdString(name)));
    QStringList details;
    if (o.version.observedAt) {
        details << tr("Observed %1").arg(QString::fromStdString(FormatUtcTime(*o.version.observedAt)));
    }
    if (o.source.origin.heading) details << QString::fromStdString(o.source.origin.heading->text());
    if (const StationPosition* station = m_observations.StationOf(index)) {
        details << QStringLiteral("%1°, %2°%3")
                       .arg(station->latitude, 0, 'f', 2)
                       .arg(station->longitude, 0, 'f', 2)
                       .arg(station->elevationMetres ? QStringLiteral(", %1 m").arg(*station->elevationMetres)
                                                     : QString());
    }
    m_details->setText(details.join(QLatin1Char('\n')));
    // The file's name is long: it goes in the tooltip, and heads the explanation below.
    const QString origin =
        QString::fromStdString(o.source.origin.file) + QStringLiteral(", line %1").arg(o.source.origin.line);
    m_heading->setToolTip(origin);
    m_details->setToolTip(origin);

    // Drawn as the main window draws a report it is given; a missing symbol file shows in the text instead
    // of a box, since the panel follows every click.
    try {
        RunDecodeCommand(m_model->Picture(), QString::fromStdString(o.source.text), *m_symbols);
    } catch (const std::exception& error) {
        m_details->setText(m_details->text() + QStringLiteral("\n") + QString::fromUtf8(error.what()));
    }
    m_model->update();

    m_report->setHtml(reportHtml(o));

    const ObservationFacts facts{&o.version, m_observations.StationOf(index)};
    std::string explanation;
    AppendExplanation(explanation, o.source, o.source.nil ? nullptr : &o.report, &facts);
    m_explain->setPlainText(QString::fromStdString(explanation));

    const std::vector<std::size_t> versions = m_observations.VersionsOf(index);
    const Observation* previous = nullptr;
    for (const std::size_t v : versions) {
        const Observation& version = m_observations.At(v);
        auto* item = new QTreeWidgetItem(m_versions);
        item->setText(0, QString::number(version.version.version));
        item->setText(1, version.version.revision.kind == BulletinRevision::Original
                             ? tr("original")
                             : QString::fromStdString(version.version.revision.text()));
        item->setText(2, version.version.receivedAt
                             ? QString::fromStdString(FormatUtcTime(*version.version.receivedAt))
                             : QStringLiteral("—"));
        item->setText(3, versionState(version.version));
        item->setText(4, previous == nullptr ? tr("first received")
                                             : changesBetween(previous->source.text, version.source.text));
        item->setToolTip(4, QString::fromStdString(version.source.text));
        if (v == index) {
            QFont bold = item->font(0);
            bold.setBold(true);
            for (int column = 0; column < 5; ++column) item->setFont(column, bold);
        }
        previous = &version;
    }
    for (int column = 0; column < 4; ++column) m_versions->resizeColumnToContents(column);
}

QString StationPanel::Heading() const { return m_heading->text(); }

QImage StationPanel::ModelPicture() const { return m_model->Picture().Surface(); }

QString StationPanel::ReportHtml() const {
    return m_shown ? reportHtml(m_observations.At(*m_shown)) : QString();
}

QString StationPanel::ExplainText() const { return m_explain->toPlainText(); }

QStringList StationPanel::VersionLines() const {
    QStringList lines;
    for (int i = 0; i < m_versions->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_versions->topLevelItem(i);
        QStringList cells;
        for (int column = 0; column < m_versions->columnCount(); ++column) cells << item->text(column);
        lines << cells.join(QStringLiteral(" | "));
    }
    return lines;
}
