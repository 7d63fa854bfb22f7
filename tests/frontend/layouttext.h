// Layout texts in the tests are written with "\n"; the format's line end is
// CR LF.
#pragma once
#include <string>

inline std::string crlf(const std::string &text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n')
            out += '\r';
        out += ch;
    }
    return out;
}
