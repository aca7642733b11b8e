#pragma once

#include <string>

/// Sets ecCodes up once for this process: its log messages go nowhere unless VANTREL_BUFR_DEBUG is set, and
/// a check that fails inside it returns to the innermost RunEccodesGuarded instead of aborting the program.
void PrepareEccodes();

/// Runs `body(context)`, which calls into ecCodes. Returns false, with ecCodes' message in `failure`, when a
/// check inside ecCodes failed; the body was then left where it stood, so it must hold no object that needs
/// destroying across its calls into ecCodes.
bool RunEccodesGuarded(void (*body)(void*), void* context, std::string& failure);

/// RunEccodesGuarded for a callable.
template <class F>
bool EccodesGuarded(F& body, std::string& failure) {
    return RunEccodesGuarded([](void* context) { (*static_cast<F*>(context))(); }, &body, failure);
}
