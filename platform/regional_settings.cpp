#include "platform/regional_settings.h"

#include <QLocale>

QString DecimalSymbol() {
    const QString symbol = QLocale::system().decimalPoint();
    return symbol.isEmpty() ? QStringLiteral(".") : symbol;
}
