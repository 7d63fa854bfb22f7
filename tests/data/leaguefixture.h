// A persistent area over a generated league: the generated player file, the
// area's defaults, and the generated line-up charts and rotations.
#pragma once
#include <cstring>

#include "cmn/bytes.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "data/roster.h"
#include "datatool.h"

struct LeagueArea {
    LeagueArea() {
        ToolBytes players = GEN_PlayerFile(1998);
        PLAYERDB_LoadBuffer(players.data(), uint32_t(players.size()));
        memset(Nvram, 0, sizeof(NVRAM));
        NVRAM_Init();
        for (int32_t dh = 0; dh < 2; ++dh) {
            ToolBytes file = GEN_LineupFile(players, dh);
            NVRAM_ApplyLineupFile(file.data(), uint32_t(file.size()), dh);
        }
    }
    ~LeagueArea() { PLAYERDB_Free(); }

    // The season's current day and innings per game.
    static void season(uint8_t day, uint32_t innings) {
        uint8_t *block = NVRAM_SeasonBlock();
        block[0x2ca6] = day;
        put_le32(block + 0x2ca8, (get_le32(block + 0x2ca8) & ~(0xFu << 13)) | innings << 13);
    }
    static int32_t position(int32_t team, int32_t slot) {
        PlayerCard card = {};
        ROSTER_DescribePlayer(team, slot, &card);
        return int32_t(PLAYERDB_CardField(&card, 9));
    }
    static int32_t role(int32_t team, int32_t slot) {
        PitchingCard card = {};
        ROSTER_PitchingCard(team, slot, &card);
        return int32_t(PLAYERDB_PitchCardField(&card, 62));
    }
};
