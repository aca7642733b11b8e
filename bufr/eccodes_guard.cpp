#include "bufr/eccodes_guard.h"

#include <eccodes.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct Guard {
    sigjmp_buf jump;
    Guard* outer = nullptr;
};

thread_local Guard* t_guard = nullptr;
thread_local char t_message[256];

// ecCodes calls this where it would abort. Outside a guard nothing can be done but what ecCodes does.
extern "C" void onFailedCheck(const char* message) {
    std::snprintf(t_message, sizeof t_message, "%s", message != nullptr ? message : "");
    if (t_guard != nullptr) siglongjmp(t_guard->jump, 1);
    std::abort();
}

extern "C" void silentLog(const codes_context*, int, const char*) {}

extern "C" void printedLog(const codes_context*, int level, const char* message) {
    std::fprintf(stderr, "ecCodes (%d): %s\n", level, message != nullptr ? message : "");
}

}  // namespace

void PrepareEccodes() {
    static std::once_flag once;
    std::call_once(once, [] {
        codes_set_codes_assertion_failed_proc(onFailedCheck);
        codes_context* context = codes_context_get_default();
        const char* debug = std::getenv("VANTREL_BUFR_DEBUG");
        codes_context_set_logging_proc(context,
                                       debug != nullptr && debug[0] != '\0' ? printedLog : silentLog);
    });
}

bool RunEccodesGuarded(void (*body)(void*), void* context, std::string& failure) {
    PrepareEccodes();
    Guard guard;
    guard.outer = t_guard;
    t_guard = &guard;
    if (sigsetjmp(guard.jump, 0) == 0) {
        body(context);
        t_guard = guard.outer;
        return true;
    }
    t_guard = guard.outer;
    failure = t_message[0] != '\0' ? t_message : "a check inside ecCodes failed";
    return false;
}
