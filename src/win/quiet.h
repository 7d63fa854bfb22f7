// The quiet entries of the loaders: one call with AbortOnError cleared (or
// forced), the switch restored after.
#pragma once
#include <cstdint>

#include "cmn/abort.h"

template <typename F>
auto withabortonerror(int32_t value, F call) {
    int32_t saved = AbortOnError.exchange(value);
    auto result = call();
    AbortOnError.store(saved);
    return result;
}
