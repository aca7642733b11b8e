#include "report/ledger_writers.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times a text grid shows side by side; a longer period continues in the next block of rows.
constexpr std::size_t kGridTimesPerBlock = 8;
constexpr std::size_t kGridCellWidth = 10;

constexpr char kGridLegend[] =
    "N' first receipt N minutes after the nominal time, ? receipt time unknown, ×N received N times,\n"
    "C corrected, R sent again changed, --- missing, NIL the station reported NIL\n";

// The CSS class and colour of each timeliness class, in the order of Timeliness.
struct TimelinessStyle {
    std::string_view cssClass;
    std::string_view colour;
};
constexpr TimelinessStyle kTimelinessStyles[] = {
    {"t15", "#91cf60"},  {"t30", "#d9ef8b"},   {"t2h", "#fee08b"},
    {"late", "#fc8d59"}, {"early", "#b2abd2"}, {"unknown", "#d9d9d9"},
};

std::string dateTime(UtcTime time) { return FormatUtcMinute(time); }

std::string columnHead(UtcTime time) {
    const UtcParts p = SplitUtcTime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d %02d", p.month, p.day, p.hour);
    return text;
}

std::string hoursText(const std::vector<int>& hours) {
    std::string text;
    for (const int hour : hours) {
        if (!text.empty()) text += ", ";
        char figures[8];
        std::snprintf(figures, sizeof figures, "%02d", hour);
        text += figures;
    }
    return text;
}

// Columns on a terminal: UTF-8 continuation bytes take none.
std::size_t displayWidth(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void appendPadded(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    for (std::size_t w = displayWidth(text); w < width; ++w) out += ' ';
}

// Ends the line without the blanks a padded last column leaves.
void trimLineEnd(std::string& out) {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
}

std::string cellText(const LedgerEntry& e) {
    if (e.status == LedgerStatus::Missing) return "---";
    std::string text = e.status == LedgerStatus::Nil
                           ? "NIL"
                           : (e.delayMinutes ? std::to_string(*e.delayMinutes) + "'" : "?");
    if (e.receipts > 1) text += " ×" + std::to_string(e.receipts);
    if (!e.corrections.empty()) text += " C";
    if (!e.resent.empty()) text += " R";
    return text;
}

std::string receiptText(const LedgerRevision& r) {
    return r.receivedAt ? "received " + dateTime(*r.receivedAt) : "receipt time unknown";
}

void appendSummaryLines(std::string& out, const NetworkLedger& ledger, const LedgerSummary& s) {
    out += "Stations " + std::to_string(s.stations) + ", expected " + std::to_string(s.expected) +
           ", received " + std::to_string(s.received) + ", NIL " + std::to_string(s.nil) + ", missing " +
           std::to_string(s.missing) + "\n";
    out += "Received more than once " + std::to_string(s.receivedMoreThanOnce) + " (exact repeats " +
           std::to_string(s.duplicates) + "), corrections " + std::to_string(s.corrections) + " (identical " +
           std::to_string(s.identicalCorrections) + "), sent again changed " + std::to_string(s.resent) +
           "\n";
    out += "First receipt:";
    for (std::size_t i = 0; i < s.timeliness.size(); ++i) {
        out += i == 0 ? " " : ", ";
        out += TimelinessName(static_cast<Timeliness>(i));
        out += " " + std::to_string(s.timeliness[i]);
    }
    if (s.medianDelayMinutes) out += "; median delay " + std::to_string(*s.medianDelayMinutes) + " min";
    out += "\n";
    out += "Observations at a time not expected: " + std::to_string(ledger.unscheduled) + "\n";
    if (ledger.timesCut) {
        out += "The period holds more expected times than a ledger keeps: it ends at " +
               dateTime(ledger.times.back()) + "\n";
    }
}

void appendGrid(std::string& out, const NetworkLedger& ledger) {
    std::size_t stationWidth = 9;
    for (const std::string& s : ledger.stations) stationWidth = std::max(stationWidth, displayWidth(s) + 2);
    for (std::size_t first = 0; first < ledger.times.size(); first += kGridTimesPerBlock) {
        const std::size_t last = std::min(first + kGridTimesPerBlock, ledger.times.size());
        out += "\n";
        appendPadded(out, "Station", stationWidth);
        for (std::size_t t = first; t < last; ++t)
            appendPadded(out, columnHead(ledger.times[t]), kGridCellWidth);
        trimLineEnd(out);
        for (std::size_t s = 0; s < ledger.stations.size(); ++s) {
            appendPadded(out, ledger.stations[s], stationWidth);
            for (std::size_t t = first; t < last; ++t)
                appendPadded(out, cellText(ledger.At(s, t)), kGridCellWidth);
            trimLineEnd(out);
        }
    }
    out += "\n";
    out += kGridLegend;
}

void appendRevisions(std::string& out, const NetworkLedger& ledger, bool corrections) {
    std::string lines;
    int count = 0;
    for (const LedgerEntry& e : ledger.entries) {
        for (const LedgerRevision& r : corrections ? e.corrections : e.resent) {
            ++count;
            lines += "  " + e.station + "  " + dateTime(e.time) + "  ";
            if (!r.tag.empty()) lines += r.tag + " ";
            lines += receiptText(r) + ": " + r.Summary() + "\n";
        }
    }
    if (count == 0) return;
    out += "\n";
    out += corrections ? "Corrections (" : "Sent again changed, without a correction's BBB (";
    out += std::to_string(count) + ")\n" + lines;
}

std::string formFaultsText(const FormFaults& f) {
    if (f.form == "?") return "unplaced " + std::to_string(f.notPlaced);
    std::string text = f.form;
    if (f.suspicious > 0) text += " suspicious " + std::to_string(f.suspicious);
    if (f.invalid > 0)
        text += std::string(f.suspicious > 0 ? "," : "") + " invalid " + std::to_string(f.invalid);
    if (f.notPlaced > 0) {
        text += std::string(f.suspicious + f.invalid > 0 ? "," : "") + " not placed " +
                std::to_string(f.notPlaced);
    }
    return text;
}

void appendFaults(std::string& out, const NetworkLedger& ledger) {
    if (ledger.faults.empty()) return;
    out +=
        "\nSuspicious, invalid and unplaced groups by station (the version that stands of each "
        "observation)\n";
    std::string clean;
    for (const StationFaults& f : ledger.faults) {
        if (f.forms.empty()) {
            clean += (clean.empty() ? "" : ", ") + f.station;
            continue;
        }
        out += "  " + f.station + " (" + std::to_string(f.observations) + " observations): ";
        for (std::size_t i = 0; i < f.forms.size(); ++i) {
            if (i > 0) out += "; ";
            out += formFaultsText(f.forms[i]);
        }
        out += "\n";
    }
    if (!clean.empty()) out += "  None at " + clean + "\n";
}

void appendCsvField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string changesText(const LedgerEntry& e) {
    std::string text;
    for (const LedgerRevision& r : e.corrections) {
        if (!text.empty()) text += " | ";
        text += r.tag + ": " + r.Summary();
    }
    for (const LedgerRevision& r : e.resent) {
        if (!text.empty()) text += " | ";
        text += "sent again: " + r.Summary();
    }
    return text;
}

constexpr char kHtmlStyle[] =
    "body{font-family:sans-serif;margin:1.5em;color:#222}"
    "table{border-collapse:collapse;margin:.5em 0 1.5em}"
    "th,td{border:1px solid #bbb;padding:.2em .5em;text-align:left;vertical-align:top}"
    "th{background:#f0f0f0}"
    "table.grid td{text-align:center;min-width:3.5em;font-variant-numeric:tabular-nums}"
    "td.missing{background:#d73027;color:#fff}"
    "td.nil{background:#878787;color:#fff}"
    "td.corrected{outline:2px solid #4575b4;outline-offset:-3px}"
    ".legend span{display:inline-block;padding:.1em .6em;margin-right:.4em;border:1px solid #bbb}";

std::string cellClass(const LedgerEntry& e) {
    std::string css;
    if (e.status == LedgerStatus::Missing) {
        css = "missing";
    } else if (e.status == LedgerStatus::Nil) {
        css = "nil";
    } else {
        css = kTimelinessStyles[static_cast<std::size_t>(e.timeliness)].cssClass;
    }
    if (!e.corrections.empty()) css += " corrected";
    return css;
}

std::string cellTitle(const LedgerEntry& e) {
    std::string title = e.station + " " + dateTime(e.time) + ": " + std::string(LedgerStatusName(e.status));
    if (e.firstReceipt) title += ", first received " + dateTime(*e.firstReceipt);
    if (e.status != LedgerStatus::Missing) title += " (" + std::string(TimelinessName(e.timeliness)) + ")";
    if (e.receipts > 1) title += ", received " + std::to_string(e.receipts) + " times";
    const std::string changes = changesText(e);
    if (!changes.empty()) title += "; " + changes;
    return title;
}

void appendHtmlGrid(std::string& out, const NetworkLedger& ledger) {
    out += "<h2>Completeness</h2>\n<p class=\"legend\">";
    for (std::size_t i = 0; i < std::size(kTimelinessStyles); ++i) {
        out += "<span class=\"" + std::string(kTimelinessStyles[i].cssClass) + "\">" +
               EscapeHtml(TimelinessName(static_cast<Timeliness>(i))) + "</span>";
    }
    out +=
        "<span class=\"missing\">missing</span><span class=\"nil\">NIL</span>"
        "<span class=\"corrected\">corrected</span></p>\n";
    out +=
        "<p>A cell gives the minutes from the nominal time to the first receipt, ×N when the report came N "
        "times, C when corrected, R when sent again changed.</p>\n";
    out += "<table class=\"grid\">\n<tr><th>Station</th>";
    for (const UtcTime time : ledger.times) out += "<th>" + EscapeHtml(columnHead(time)) + "</th>";
    out += "</tr>\n";
    for (std::size_t s = 0; s < ledger.stations.size(); ++s) {
        out += "<tr><th>" + EscapeHtml(ledger.stations[s]) + "</th>";
        for (std::size_t t = 0; t < ledger.times.size(); ++t) {
            const LedgerEntry& e = ledger.At(s, t);
            out += "<td class=\"" + cellClass(e) + "\" title=\"" + EscapeHtml(cellTitle(e)) + "\">" +
                   EscapeHtml(cellText(e)) + "</td>";
        }
        out += "</tr>\n";
    }
    out += "</table>\n";
}

void appendHtmlRevisions(std::string& out, const NetworkLedger& ledger, bool corrections) {
    std::string rows;
    for (const LedgerEntry& e : ledger.entries) {
        for (const LedgerRevision& r : corrections ? e.corrections : e.resent) {
            rows += "<tr><td>" + EscapeHtml(e.station) + "</td><td>" + EscapeHtml(dateTime(e.time)) + "</td>";
            if (corrections) rows += "<td>" + EscapeHtml(r.tag) + "</td>";
            rows += "<td>" + EscapeHtml(r.receivedAt ? dateTime(*r.receivedAt) : "unknown") + "</td><td>";
            if (r.replaces == 0 || r.changes.empty()) {
                rows += EscapeHtml(r.Summary());
            } else {
                for (std::size_t i = 0; i < r.changes.size(); ++i) {
                    rows += (i > 0 ? "<br>" : "") + EscapeHtml(r.changes[i].Describe());
                }
            }
            rows += "</td></tr>\n";
        }
    }
    if (rows.empty()) return;
    out += corrections
               ? "<h2>Corrections</h2>\n<table>\n<tr><th>Station</th><th>Time</th><th>BBB</th>"
               : "<h2>Sent again changed, without a correction's BBB</h2>\n<table>\n<tr><th>Station</th>"
                 "<th>Time</th>";
    out += "<th>Received</th><th>Changes</th></tr>\n" + rows + "</table>\n";
}

void appendHtmlFaults(std::string& out, const NetworkLedger& ledger) {
    std::string rows;
    for (const StationFaults& f : ledger.faults) {
        for (const FormFaults& form : f.forms) {
            rows += "<tr><td>" + EscapeHtml(f.station) + "</td><td>" + std::to_string(f.observations) +
                    "</td><td>" + EscapeHtml(form.form) + "</td><td>" + std::to_string(form.suspicious) +
                    "</td><td>" + std::to_string(form.invalid) + "</td><td>" +
                    std::to_string(form.notPlaced) + "</td></tr>\n";
        }
    }
    out += "<h2>Suspicious, invalid and unplaced groups by station</h2>\n";
    if (rows.empty()) {
        out += "<p>None.</p>\n";
        return;
    }
    out +=
        "<p>Counted in the version that stands of each observation.</p>\n<table>\n<tr><th>Station</th>"
        "<th>Observations</th><th>Form</th><th>Suspicious</th><th>Invalid</th><th>Not placed</th></tr>\n" +
        rows + "</table>\n";
}

std::string periodText(const NetworkLedger& ledger) {
    if (!ledger.from || !ledger.to) return ": no observation in the period";
    return " from " + dateTime(*ledger.from) + " to " + dateTime(*ledger.to) + " UTC, expected at " +
           hoursText(ledger.hours) + " UTC";
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

void AppendLedgerText(std::string& out, const NetworkLedger& ledger) {
    out += "Network ledger" + periodText(ledger) + "\n";
    appendSummaryLines(out, ledger, SummariseLedger(ledger));
    if (!ledger.times.empty() && !ledger.stations.empty()) appendGrid(out, ledger);
    appendRevisions(out, ledger, true);
    appendRevisions(out, ledger, false);
    appendFaults(out, ledger);
}

void AppendLedgerCsvHeader(std::string& out) {
    out +=
        "station,time,status,first_receipt,delay_minutes,timeliness,receipts,duplicates,correction,changes\n";
}

void AppendLedgerCsv(std::string& out, const NetworkLedger& ledger) {
    for (const LedgerEntry& e : ledger.entries) {
        appendCsvField(out, e.station);
        out += "," + FormatUtcTime(e.time) + ",";
        out += LedgerStatusName(e.status);
        out += ",";
        if (e.firstReceipt) out += FormatUtcTime(*e.firstReceipt);
        out += ",";
        if (e.delayMinutes) out += std::to_string(*e.delayMinutes);
        out += ",";
        if (e.status != LedgerStatus::Missing) out += TimelinessName(e.timeliness);
        out += "," + std::to_string(e.receipts) + "," + std::to_string(e.duplicates) + ",";
        std::string tags;
        for (const LedgerRevision& r : e.corrections) tags += (tags.empty() ? "" : ";") + r.tag;
        appendCsvField(out, tags);
        out += ",";
        appendCsvField(out, changesText(e));
        out += "\n";
    }
}

void AppendLedgerHtml(std::string& out, const NetworkLedger& ledger) {
    const LedgerSummary s = SummariseLedger(ledger);
    out +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Network ledger</title>\n<style>";
    out += kHtmlStyle;
    for (const TimelinessStyle& style : kTimelinessStyles) {
        out += "td." + std::string(style.cssClass) + ",.legend ." + std::string(style.cssClass) +
               "{background:" + std::string(style.colour) + "}";
    }
    out +=
        ".legend .missing{background:#d73027;color:#fff}.legend .nil{background:#878787;color:#fff}"
        ".legend .corrected{outline:2px solid #4575b4;outline-offset:-3px}";
    out += "</style>\n</head>\n<body>\n<h1>Network ledger</h1>\n<p>" +
           EscapeHtml("Reports" + periodText(ledger)) + "</p>\n";
    std::string counts;
    appendSummaryLines(counts, ledger, s);
    out += "<p>";
    for (const char c : counts) {
        if (c == '\n') {
            out += "<br>\n";
        } else {
            out += EscapeHtml(std::string_view(&c, 1));
        }
    }
    out += "</p>\n";
    if (!ledger.times.empty() && !ledger.stations.empty()) appendHtmlGrid(out, ledger);
    appendHtmlRevisions(out, ledger, true);
    appendHtmlRevisions(out, ledger, false);
    appendHtmlFaults(out, ledger);
    out += "</body>\n</html>\n";
}
