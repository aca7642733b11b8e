#pragma once

#include <string>

class QString;

/// The text converted to the system's 8-bit code page, which on this platform is Windows-1252; a character
/// the code page lacks becomes '?'. An empty text gives an empty string.
std::string ToAnsiText(const QString& text);

/// The same conversion for UTF-8 input (command-line arguments, lines of a file).
std::string Utf8ToAnsiText(const std::string& utf8);
