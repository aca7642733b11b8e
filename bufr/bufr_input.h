#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bufr/bufr_subset.h"
#include "observation/observation_date.h"
#include "report/binary_input.h"
#include "report/observation_input.h"

/// An input holding BUFR messages read as report text: each subset of each message of surface data becomes
/// one report line (SynopTextOf) in place of its message; the text around the messages (a GTS bulletin's
/// framing and heading) is kept, so that the reports carry its heading. Messages of other data and the
/// subsets that name no station give nothing; what could not be read is named in `notes`. `subsets`, when
/// given, receives every subset that gave a line, in order; `reports` the same subsets' reports as the
/// bulletin reader gives them back, each with its position (latitude, longitude and station height) when
/// the subset gives one on the globe.
std::string BufrInputAsText(std::string_view input, std::vector<std::string>& notes,
                            std::vector<BufrSubset>* subsets = nullptr,
                            std::vector<BinaryReport>* reports = nullptr);

/// Makes ReadReports (and so parse, explain, chart and every reader of observations) read inputs that
/// begin with BUFR messages, bare or in GTS bulletins, through BufrInputAsText; each report read from a
/// subset carries the subset's position (BulletinReport::carriedPosition). Called once at start-up.
void UseBufrForInputs();

/// An observation read from BUFR with what its report text cannot carry.
struct BufrObservation {
    Observation observation;
    BufrSubset subset;
};

/// Every subset of the BUFR messages in `input` as an observation: its report text (source.text, see
/// SynopTextOf), that text read in full with the subset's position and station height (which the text of
/// a land station cannot carry) in report.latitudeDeg, longitudeDeg and elevationM, and its version with
/// the full time of the subset. `name` names the
/// input in the sources; the versions are resolved over these observations.
std::vector<BufrObservation> ReadBufrObservations(std::string_view input, const std::string& name,
                                                  const DateContext& context,
                                                  std::vector<std::string>& notes);
