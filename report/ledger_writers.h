#pragma once

#include <string>
#include <string_view>

#include "report/network_ledger.h"

/// The ledger for people: the period and its counts, a grid of stations by expected times, the corrections
/// with what they changed, reports sent again changed, and each station's suspicious and invalid groups.
void AppendLedgerText(std::string& out, const NetworkLedger& ledger);

/// The header of the ledger's CSV: station, time, status, first_receipt, delay_minutes, timeliness,
/// receipts, duplicates, correction, changes.
void AppendLedgerCsvHeader(std::string& out);

/// One CSV row per station and expected time, after the header.
void AppendLedgerCsv(std::string& out, const NetworkLedger& ledger);

/// The ledger as one HTML page that needs nothing else (its style inline, no scripts): the counts, a
/// completeness table of stations by times with a colour per timeliness class, the corrections and the
/// faults per station. Every text that comes from a report is escaped.
void AppendLedgerHtml(std::string& out, const NetworkLedger& ledger);

/// `text` with &, <, >, " and ' written as character references, for HTML text and attribute values.
std::string EscapeHtml(std::string_view text);
