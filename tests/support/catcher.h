// Catches MAIN_FatalExit in a test: the routine returns, as the game's may,
// and the test reads what was reported and from where.
#pragma once
#include <string>
#include <vector>

#include "cmn/abort.h"

struct FatalCatcher {
    static inline std::vector<std::string> messages;
    FatalExitHandler previous;
    FatalCatcher() {
        messages.clear();
        previous = setfatalexithandler([](const char *m) { messages.emplace_back(m); });
    }
    ~FatalCatcher() { setfatalexithandler(previous); }
    size_t count() const { return messages.size(); }
    const std::string &last() const { return messages.back(); }
    std::string function() const {
        const char *f = ErrorSite.function.load();
        return f ? f : "";
    }
};
