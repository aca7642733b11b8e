#pragma once

#include <string>

/// Receives each error box in place of the message box: the caption and the text as the user would see them.
using TErrorBoxPresenter = void (*)(const std::string& caption, const std::string& text);

/// Shows the error box for an exception's message: a modal message box with the stop icon and one OK
/// button, captioned with the application title, its text ErrorBoxText(message). Returns once it is closed.
/// Without an application object there is no screen to show it on; the text then goes to stderr.
void ShowErrorBox(const std::string& message);

/// Sends later error boxes to the presenter (nullptr: the message box again); returns the one it replaces.
TErrorBoxPresenter SetErrorBoxPresenter(TErrorBoxPresenter presenter);
