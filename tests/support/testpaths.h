// The source and build folders of the tree under test. The shared main puts
// them in the environment from a generated file, so that no test source has
// them compiled in: clones in different folders then compile the same bytes
// and build from one compiler cache.
#pragma once
#include <cstdlib>
#include <string>

inline std::string testsourcedir() {
    const char *d = std::getenv("VELMORA_SOURCE_DIR");
    return d ? d : ".";
}

inline std::string testbuilddir() {
    const char *d = std::getenv("VELMORA_BUILD_DIR");
    return d ? d : ".";
}
