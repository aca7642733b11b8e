#include "platform/exceptions.h"

std::string ErrorBoxText(const std::string& message) {
    // Compared as an unsigned byte: the last byte of a UTF-8 sequence is above '.' and so gets the point too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        return message + '.';
    }
    return message;
}
