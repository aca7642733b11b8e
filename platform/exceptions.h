#pragma once

#include <exception>
#include <string>

/// Base of every error the platform raises; carries the message shown to the user.
class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    const std::string& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

  private:
    std::string m_message;
};

/// A file could not be opened: "Cannot open file "<full path>". <system's reason>".
class EFOpenError : public Exception {
  public:
    using Exception::Exception;
};

/// A file is not a bitmap this platform can read: "Bitmap image is not valid".
class EInvalidGraphic : public Exception {
  public:
    using Exception::Exception;
};

/// A file ended before the data its header announced: "Stream read error".
class EReadError : public Exception {
  public:
    using Exception::Exception;
};

/// The text of the error box for a message: a "." is appended when the message is not empty and its last
/// character's code is above that of "." (so messages ending in ".", ",", "!", ")", a blank or a quotation
/// mark keep their end).
std::string ErrorBoxText(const std::string& message);
