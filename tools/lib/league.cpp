/*
 * Defines the one table of invented teams; league.h must stay included, because its extern
 * declaration gives this const array external linkage.
 */
#include "league.h"

// A team's number is its place here, two to a row: Port Alder is 0, Easton Falls 1, Emberton 29.
// The clubs fill 0 to 29, the All-Star squads are 30 and 31, and the extra squads 32 to 34, so
// inserting or sorting rows renumbers teams. A row beyond LEAGUE_TEAMS does not compile, but a
// missing one leaves null pointers at the end. The abbreviations are three letters and differ from
// one another: WES is Westmarch, WST the West squad.
const LeagueTeam LeagueTeams[LEAGUE_TEAMS] = {
    {"Port Alder", "Anchors", "PAL", "Harbor Field"},        {"Easton Falls", "Comets", "EFC", "Cascade Park"},
    {"Marrow Bay", "Herons", "MBH", "Bayside Grounds"},      {"Kestrel City", "Foxes", "KCF", "Copper Yard"},
    {"Dunmore", "Ironmen", "DUN", "Foundry Stadium"},        {"Halvard", "Lumberjacks", "HAL", "Timber Park"},
    {"Brightwater", "Otters", "BRW", "Riverbend Field"},     {"Corvin Heights", "Nighthawks", "COR", "Summit Park"},
    {"Fallowmere", "Quakers", "FAL", "Meadow Grounds"},      {"Greystone", "Rams", "GRY", "Quarry Field"},
    {"Ironvale", "Miners", "IRV", "Lantern Park"},           {"Juniper Point", "Gulls", "JUN", "Seawall Stadium"},
    {"Lakeshore", "Stallions", "LAK", "Shoreline Park"},     {"Millbrook", "Badgers", "MIL", "Old Mill Field"},
    {"Northgate", "Thunder", "NOR", "Gatehouse Park"},       {"Oakridge", "Elks", "OAK", "Acorn Grounds"},
    {"Pinecrest", "Vipers", "PIN", "Pinewood Field"},        {"Queensford", "Knights", "QUE", "Crown Park"},
    {"Ravenport", "Cyclones", "RAV", "Windward Stadium"},    {"Silverton", "Wolves", "SIL", "Silver Dome"},
    {"Thornbury", "Hornets", "THO", "Briar Field"},          {"Umberlake", "Drakes", "UMB", "Lakeview Park"},
    {"Valeport", "Jackals", "VAL", "Canyon Grounds"},        {"Westmarch", "Lynx", "WES", "Frontier Field"},
    {"Yarrow Hill", "Moose", "YAR", "Hilltop Park"},         {"Ashford", "Owls", "ASH", "Ashgrove Stadium"},
    {"Bramblecove", "Rockets", "BRA", "Launch Pad Park"},    {"Cinderfield", "Sparrows", "CIN", "Ember Field"},
    {"Draymoor", "Yaks", "DRA", "Moorland Park"},            {"Emberton", "Kestrels", "EMB", "Beacon Grounds"},
    {"East", "All-Stars", "EAS", "All-Star Park"},           {"West", "All-Stars", "WST", "All-Star Field"},
    {"Old Timers", "Legends", "LEG", "Legends Field"},       {"Rising", "Prospects", "PRO", "Prospect Park"},
    {"Barnstorm", "Travelers", "TRV", "County Fairgrounds"},
};
