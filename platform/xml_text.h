#pragma once

#include <QString>
#include <string>

/// The text in UTF-8 with &, <, >, " escaped for XML character data and attribute values. XML 1.0 can hold
/// no C0 control other than tab, line feed and carriage return: those three become character references, so
/// they survive attribute normalisation, and every other one becomes U+FFFD.
std::string XmlEscaped(const QString& text);
