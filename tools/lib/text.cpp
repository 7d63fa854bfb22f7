#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "datatool.h"
#include "league.h"
#include "shell/lang.h"

std::vector<uint8_t> GEN_TextTable(const std::vector<std::string> &texts) {
    std::vector<uint8_t> out(4 * texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        uint32_t at = uint32_t(out.size());
        for (int b = 0; b < 4; ++b) out[4 * i + b] = uint8_t(at >> (8 * b));
        out.insert(out.end(), texts[i].begin(), texts[i].end());
        out.push_back(0);
    }
    return out;
}

namespace {

std::string unescape(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::string> split(const std::string &line) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, '\t'))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string teamtext(int32_t team, const std::string &form) {
    const LeagueTeam &t = LeagueTeams[team];
    if (form == "city") return t.city;
    if (form == "club") return t.club;
    if (form == "abbr") return t.abbreviation;
    if (form == "park") return t.ballpark;
    return std::string(t.city) + " " + t.club;
}

}  // namespace

// Source lines, tab-separated:
//   @count N                      the table's entry count
//   @neutral english spanish      wording of the ids with no known use yet
//   @teams base form count        ids base.. base+count-1 from the league
//                                 (form: full, city, club, abbr, park)
//   id english spanish            one text (ids decimal or 0x hex)
bool GEN_ReadTextSource(const std::string &path, int32_t language, std::vector<std::string> &texts,
                        std::string &error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<std::string> out;
    std::vector<bool> set;
    std::string neutral = "-";
    std::string line;
    int32_t number = 0;
    auto fail = [&](const std::string &why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    auto put = [&](long id, const std::string &text) {
        if (id < 0 || size_t(id) >= out.size()) return fail("id " + std::to_string(id) + " outside the table");
        if (set[id]) return fail("id " + std::to_string(id) + " given twice");
        if (text.size() + 1 > LANG_ENTRYSIZE) return fail("text of id " + std::to_string(id) + " too long");
        out[id] = text;
        set[id] = true;
        return true;
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> p = split(line);
        if (p.empty()) continue;
        if (p[0] == "@count" && p.size() == 2) {
            out.assign(size_t(std::stol(p[1])), "");
            set.assign(out.size(), false);
        } else if (p[0] == "@neutral" && p.size() == 3) {
            neutral = unescape(p[1 + language]);
        } else if (p[0] == "@teams" && p.size() == 4) {
            long base = std::stol(p[1], nullptr, 0);
            long count = std::stol(p[3]);
            if (count > LEAGUE_TEAMS) return fail("more teams than the league has");
            for (long t = 0; t < count; ++t)
                if (!put(base + t, teamtext(int32_t(t), p[2]))) return false;
        } else if (p[0][0] != '@' && p.size() == 3) {
            char *end;
            long id = strtol(p[0].c_str(), &end, 0);
            if (*end) return fail("bad id " + p[0]);
            if (!put(id, unescape(p[1 + language]))) return false;
        } else {
            return fail("cannot read the line");
        }
    }
    if (out.empty()) return fail("no @count");
    for (size_t i = 0; i < out.size(); ++i)
        if (!set[i]) out[i] = neutral;
    texts = std::move(out);
    return true;
}
