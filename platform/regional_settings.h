#pragma once

#include <QString>

/// The decimal symbol of the user's regional settings; a point where they give none.
QString DecimalSymbol();
