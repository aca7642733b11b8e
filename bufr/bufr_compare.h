#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bufr/bufr_subset.h"
#include "decode/synop_report.h"

/// How a report's element and a subset's stand to each other.
enum class ElementAgreement {
    Differs,     ///< both give it, with different values
    OnlyInBufr,  ///< the subset gives what the report does not (the sender added it)
    OnlyInText,  ///< the report gives what the subset does not (the sender left it out)
};

/// One real difference of a report and a subset of the same station and time.
struct ElementDifference {
    std::string_view element;  ///< the element's name of the full reading, e.g. "air_temperature"
    std::string_view form;     ///< the group of the report that carries it, e.g. "1snTTT"
    std::string groupText;     ///< that group as the report sent it; empty when the report has none
    int descriptor = 0;        ///< its BUFR descriptor (FXXYYY as a number)
    std::string_view unit;     ///< the BUFR unit both values are in
    BufrValue text;            ///< the report's value in that unit
    BufrValue bufr;            ///< the subset's value
    ElementAgreement agreement = ElementAgreement::Differs;
};

/// "differs", "only in BUFR", "only in the text".
std::string_view AgreementName(ElementAgreement agreement);

/// The elements of sequence 307080 in which `report` (read in full) and `bufr` differ, in the report's
/// order, then those of the cloud layers one after another, of the radiation (the past hour's, then the past
/// day's, each 302045 taken by its period) and of the clouds below the station one after another. `fromText`
/// is the report as BUFR would give it (SubsetOfReport). Representations that mean the same are no
/// difference: values within the text's resolution (or BUFR's, where it is coarser); the cloud cover,
/// visibility, directions (code table 0700) and a cloud's elevation (1004) in the same code figure; a genus
/// '/' as "not visible" or missing; no 8-group beside Nh 0 and cloud types 30/20/10 (or none) when N is 0,
/// and beside Nh 9 and the types "not visible" when N is 9; present weather 508 and past weather 10 beside no
/// 7-group; h 9 beside a cloud base of 2500 m, or none when N is 0. A base above 2500 m where the text has h
/// 9 is more than the text can say: it is listed as given in BUFR only. Elements of groups the reading found
/// invalid are not compared.
std::vector<ElementDifference> CompareWithBufr(const SynopReport& report, const BufrSubset& fromText,
                                               const BufrSubset& bufr);
