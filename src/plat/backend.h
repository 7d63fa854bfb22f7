// How every plat layer with more than one backend picks one, by one rule:
// the name its setting asks for (an unknown name is an error that lists the
// names there are; a backend asked for that cannot start is an error too),
// else the first available backend in the layer's order. Headless is last
// in every order and always available. Only the plat layer includes this.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct PlatBackendChoice {
    int32_t index;   // into the order; -1 when the choice failed (error says why)
    bool asked;      // named by the setting or the program, so no fallback
};

// Backend is a table of operations with at least `name`, `available` and
// `whynot` (null, or the reason the backend is not available here).
template <class Backend, size_t N>
PlatBackendChoice plat_choosebackend(const char *layer, const char *setting, const char *name,
                                     const Backend *const (&order)[N], char *error, size_t errorsize) {
    error[0] = 0;
    if (!name && setting) name = getenv(setting);
    if (name && name[0]) {
        for (size_t i = 0; i < N; ++i) {
            if (strcmp(order[i]->name, name) != 0) continue;
            if (order[i]->available()) return {int32_t(i), true};
            snprintf(error, errorsize, "%s%s%s: the %s %s backend cannot start here (%s)", setting ? setting : "",
                     setting ? "=" : "", name, name, layer, order[i]->whynot ? order[i]->whynot() : "not available");
            return {-1, true};
        }
        int n = snprintf(error, errorsize, "%s%s%s names no %s backend; the choices are", setting ? setting : "",
                         setting ? "=" : "", name, layer);
        for (size_t i = 0; i < N && n > 0 && size_t(n) < errorsize; ++i)
            n += snprintf(error + n, errorsize - size_t(n), "%s %s", i ? "," : "", order[i]->name);
        return {-1, true};
    }
    for (size_t i = 0; i < N; ++i)
        if (order[i]->available()) return {int32_t(i), false};
    return {int32_t(N - 1), false};
}
