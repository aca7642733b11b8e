#include "platform/xml_text.h"

std::string XmlEscaped(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&':
                escaped += QLatin1String("&amp;");
                break;
            case '<':
                escaped += QLatin1String("&lt;");
                break;
            case '>':
                escaped += QLatin1String("&gt;");
                break;
            case '"':
                escaped += QLatin1String("&quot;");
                break;
            case '\t':
                escaped += QLatin1String("&#9;");
                break;
            case '\n':
                escaped += QLatin1String("&#10;");
                break;
            case '\r':
                escaped += QLatin1String("&#13;");
                break;
            default:
                escaped += c.unicode() < 0x20 ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return escaped.toUtf8().toStdString();
}
