// The clip voice's life, the offset tables and the ballpark clip pickers.
#include "fakelib.h"

namespace {
// Follows the one shared clip voice from request through polling and playing to release, then
// checks the offset tables, the loading and freeing of the banks and the pickers that choose a
// clip by team, inning and group. A test sets the answers in Rec, makes a call and reads back from
// Rec what was requested, played or freed. A pending or playing clip makes a picker request
// nothing, so tests that pick repeatedly first put AmbienceClipVoice back to idle.
SoundListener Far{{0, 0, -1600}, 0, 0};
}

TEST_F(GameSound, ClipVoiceIdleRequestedPlayingFinished) {
    clipfamilies();
    EXPECT_EQ(AUDIO_ClipReady(), 1);   // idle
    AUDIO_ClipSet3d(64, 0x8000, 0);
    EXPECT_GT(CLIPS_Play(CLIP_USH, 3, 2), 0);
    // Clip 3 in a table of 64-byte clips starts at 3 x 64 = 192, so the request carries offset 192
    // and size 64.
    EXPECT_EQ(Rec.requests.back().second, (std::pair<uint32_t, uint32_t>{192, 64}));
    EXPECT_EQ(AUDIO_ClipReady(), 0);   // requested
    AUDIO_ClipServiceNow();            // still reading
    EXPECT_TRUE(Rec.plays.empty());
    // The poll answer drives the voice: 0 means still reading, a positive number is the bank to
    // play from, and -1 is a failed read.
    Rec.pollanswer = 6;
    AUDIO_ClipServiceNow();
    ASSERT_EQ(Rec.plays.size(), 1u);
    EXPECT_EQ(Rec.plays[0].bank, 6);
    EXPECT_EQ(Rec.plays[0].patch, 2);
    EXPECT_EQ(Rec.plays[0].vol, 32);   // 64 x crowd / 2
    EXPECT_EQ(AUDIO_ClipReady(), 0);   // playing
    Rec.finished.insert(Rec.plays[0].handle);
    // The query itself does the clean-up: it sees that the handle has finished, frees the bank and
    // resets the handle to -1. The two checks below therefore have to come after this call.
    EXPECT_EQ(AUDIO_ClipReady(), 1);   // finished: the bank is freed
    EXPECT_EQ(Rec.clipfrees, 1);
    EXPECT_EQ(AmbienceClipVoice.handle, -1);
    // A failed read goes back to idle at once.
    Rec.pollanswer = 0;
    CLIPS_Play(CLIP_USH, 1, 0);
    Rec.pollanswer = -1;
    AUDIO_ClipServiceNow();
    EXPECT_EQ(AUDIO_ClipReady(), 1);
    EXPECT_EQ(Rec.plays.size(), 1u);
    // A cancel ends a pending read.
    Rec.pollanswer = 0;
    CLIPS_Play(CLIP_USH, 1, 0);
    // With the poll answer at 0 the read would stay pending, so only the cancel can make the voice
    // ready again.
    AUDIO_ClipCancelPending();
    EXPECT_EQ(Rec.clipcancels, 1);
    EXPECT_EQ(AUDIO_ClipReady(), 1);
}

TEST_F(GameSound, TwoPickersInOneFrameAndAFollowedClip) {
    clipfamilies();
    SOUND_UsherCall();
    size_t asked = Rec.requests.size();
    EXPECT_EQ(asked, 1u);
    SOUND_HeckleA();   // the second finds a read pending
    EXPECT_EQ(Rec.requests.size(), asked);
    // A clip that follows a point 1600 units away plays at half its base volume.
    finishclip();
    // Asking for readiness is what releases a finished clip. Without it the voice would still
    // count as busy and the CLIPS_Play below would be refused.
    AUDIO_ClipReady();
    const int32_t point[3] = {0, 0, 1600};
    AUDIO_ClipSet3d(100, 0, 0);
    CLIPS_Play(CLIP_HCK, 30, 0);
    AUDIO_ClipSetSource(point);
    Rec.pollanswer = 4;
    AUDIO_ClipServiceNow();
    // Cleared after the clip has started, so that the single entry expected below comes from
    // AUDIO_ClipUpdate alone.
    Rec.vols.clear();
    AUDIO_ClipUpdate();
    ASSERT_EQ(Rec.vols.size(), 1u);
    EXPECT_EQ(Rec.vols[0].a, 25);   // 50 x crowd / 2
    EXPECT_EQ(Rec.positions.back().b, 0);
    // Aiming always gives elevation 0.
    SOUND_ListenerHook = [](SoundListener *v) { *v = Far; };
    // Far stands at z -1600 and the point at z 1600, so they are 3200 units apart and the volume
    // falls to a quarter: 127 x 50 / 200 gives 31 in whole numbers.
    AUDIO_ClipAimAt(127, point);
    EXPECT_EQ(AmbienceClipVoice.play.elevation, 0);
    EXPECT_EQ(AmbienceClipVoice.base, 127 * 50 / 200);
}

TEST_F(GameSound, SpeechStreamStatus) {
    AudioState.streamopen = 1;
    AudioState.stream = 3;
    EXPECT_EQ(AUDIO_StreamMsBuffered(3), 750);
    // An open stream with 750 ms buffered counts as not empty; once streamopen is 0 the queue
    // reads as empty.
    EXPECT_EQ(AUDIO_SpeechQueueEmpty(), 0);
    AUDIO_SpeechStop();
    EXPECT_EQ(Rec.stops.back(), 1003);
    AudioState.streamopen = 0;
    EXPECT_EQ(AUDIO_SpeechQueueEmpty(), 1);
}

TEST(ClipTables, EntriesAreCheckedAgainstTableAndArchive) {
    std::vector<uint8_t> t = offsettable(4, 100);
    // Entry 3 becomes offset 0xFFFFFFF0 and size 0x20. Added in 32 bits they give 0x10, which
    // would seem to fit a 400-byte archive, so the end has to be worked out without wrapping.
    uint32_t far[2] = {0xFFFFFFF0u, 0x20};   // wraps 32 bits
    memcpy(&t[8 * 3], far, 8);
    // An entry takes 8 bytes, an offset and then a size, so 32 bytes hold indexes 0 to 3. Clip 2
    // covers bytes 200 to 300: it fits an archive of 300 bytes but not one of 299.
    struct Case { uint32_t tablebytes, archive; int32_t index, ok; } cases[] = {
        {32, 400, 0, 1}, {32, 400, 2, 1}, {32, 300, 2, 1}, {32, 299, 2, 0},   // the clip's end against the archive
        {31, 400, 3, 0}, {24, 400, 3, 0}, {32, 400, -1, 0}, {32, 400, 4, 0},  // entries past the table
        {32, 0xFFFFFFFFu, 3, 0},                                              // offset + size past 32 bits
    };
    for (const Case &c : cases) {
        uint32_t e[2] = {};
        EXPECT_EQ(CLIPS_Entry(t.data(), c.tablebytes, c.archive, c.index, e), c.ok) << c.index << " " << c.archive;
        if (c.ok) {
            EXPECT_EQ(e[0], uint32_t(c.index) * 100);
        }
    }
    std::vector<uint8_t> zero = offsettable(2, 0);
    uint32_t e[2];
    EXPECT_EQ(CLIPS_Entry(zero.data(), 16, 100, 0, e), 0);   // an empty clip is no clip
    // The last argument is how many leading entries are needed. Asking for 4 reaches the wrapping
    // entry and returns its index 3; asking for 3 stops before it and returns -1 for no bad entry.
    EXPECT_EQ(CLIPS_FirstBad(t.data(), 32, 400, 4), 3);
    EXPECT_EQ(CLIPS_FirstBad(t.data(), 32, 400, 3), -1);
}

TEST_F(GameSound, LoadAndFreeInOrderAndBadFamiliesSwitchedOff) {
    // The tables are pushed in family order, so that Rec.files can be indexed by family number
    // below. Anything pushed earlier would shift those indexes.
    for (int32_t f = 0; f < CLIP_FAMILIES; ++f)
        Rec.files.push_back({ClipFamilies[f].table, offsettable(ClipFamilies[f].needed, 64)});
    Rec.files[CLIP_VEN].second.resize(8 * 37);   // one short
    Rec.files[CLIP_BAL].second.clear();          // missing
    Rec.files.push_back({"zcrowd.orc", std::vector<uint8_t>(400, 1)});
    // The music archive gets no size at all, which is why its message reports 0 bytes. The heckle
    // archive gets its own size below: 34 x 64 = 2176 bytes, while clip 34 would end at 35 x 64 =
    // 2240.
    for (int32_t f = 0; f < CLIP_FAMILIES; ++f)
        if (f != CLIP_MUS && f != CLIP_HCK) Rec.sizes.push_back({ClipFamilies[f].archive, 64u * uint32_t(ClipFamilies[f].needed)});
    Rec.sizes.push_back({"ZZZ2HCK.BIG", 64u * 34});   // the last heckle clip runs past its archive
    testing::internal::CaptureStderr();
    SOUND_LoadBanksNow();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("YYY2VEN.OFF holds 37 clips of the 38 needed"), std::string::npos) << said;
    EXPECT_NE(said.find("YYY2BAL.OFF is missing"), std::string::npos) << said;
    EXPECT_NE(said.find("YYY2HCK.OFF has clip 34 outside its archive"), std::string::npos) << said;
    EXPECT_NE(said.find("YYY2MUS.OFF has clip 0 outside its archive (0 bytes)"), std::string::npos) << said;
    EXPECT_EQ(Rec.loaded.front(), "zcrowd.orc");
    EXPECT_EQ(SoundData.crowdbankid, 9);
    EXPECT_NE(SoundData.crowdfile, nullptr);
    // One bad entry, a short table or a missing one switches off the whole family: its table
    // pointer stays null, and CLIPS_Play answers -1 for it, as the music family shows below.
    for (int32_t f = 0; f < CLIP_FAMILIES; ++f)
        EXPECT_EQ(SoundData.table[f] != nullptr, f == CLIP_PAA || f == CLIP_USH || f == CLIP_RAL) << f;
    EXPECT_EQ(CLIPS_Play(CLIP_MUS, 0, 0), -1);
    EXPECT_GT(CLIPS_Play(CLIP_RAL, 44, 0), 0);
    SOUND_FreeBanksNow();
    EXPECT_EQ(Rec.crowd.back().first, "shutdown");
    EXPECT_EQ(SoundData.crowdfile, nullptr);   // cleared with its block
    EXPECT_EQ(SoundData.crowdbank, nullptr);
    EXPECT_EQ(SoundData.crowdbankid, -1);
}

TEST_F(GameSound, PickersByTeamAndInning) {
    clipfamilies();
    // Counts the requests made by one pick for a given home team. The voice is reset first because
    // a request left pending by the last pick would make the next one ask for nothing.
    auto asked = [&](auto picker, int32_t team) {
        GameArea.status.teams[0] = uint8_t(team);
        Rec.requests.clear();
        AmbienceClipVoice = AmbienceClipVoiceRecord{{}, 0, 0, 0, {}, -1, -1};
        picker(0, 0);
        return Rec.requests.size();
    };
    // No team heckle or team rally for home team 31 or more.
    for (int32_t team : {30, 31, 32}) {
        // Team 30 is the last with clips of its own, and its clip number equals the team number.
        EXPECT_EQ(asked(SOUND_TeamHeckleA, team), team <= 30 ? 1u : 0u) << team;
        EXPECT_EQ(asked(SOUND_TeamHeckleB, team), team <= 30 ? 1u : 0u) << team;
        if (team <= 30) {
            EXPECT_EQ(lastclip(), team);
        }
    }
    GameArea.status.teams[0] = 31;
    for (int32_t i = 0; i < 40; ++i) {
        Rec.requests.clear();
        AmbienceClipVoice.pending = 0;
        SOUND_TeamRally();
        // A call may request nothing, so the clip is checked only when there was a request.
        if (!Rec.requests.empty()) {
            EXPECT_GE(lastclip(), 30);   // never a team's own rally
        }
    }
    // Team 27's vendor clip 0, patches 0..3; the vendor re-arms even when busy.
    std::set<int32_t> patches;
    // Patch and bend vary from call to call, so many calls are needed before all four patches have
    // turned up.
    for (int32_t i = 0; i < 200; ++i) {
        AmbienceClipVoice = AmbienceClipVoiceRecord{{}, 0, 0, 0, {}, -1, -1};
        GameArea.status.teams[0] = 27;
        int32_t again = SOUND_VendorCall();
        EXPECT_EQ(lastclip(), 0);
        EXPECT_GE(again, 1500);
        EXPECT_LE(again, 3000);
        patches.insert(AmbienceClipVoice.play.patch);
        EXPECT_GE(AmbienceClipVoice.play.bend, 48);
        EXPECT_LT(AmbienceClipVoice.play.bend, 80);
    }
    EXPECT_EQ(patches, (std::set<int32_t>{0, 1, 2, 3}));
    size_t before = Rec.requests.size();
    // The last pass of the loop left its request pending, so this call asks for nothing, yet it
    // still returns a delay of at least 1500 to keep the vendor coming back.
    int32_t busy = SOUND_VendorCall();
    EXPECT_EQ(Rec.requests.size(), before);
    EXPECT_GE(busy, 1500);
    // The progress rally in a four-inning game: 31, 32, 33, 35.
    GameArea.status.innings = 4;
    for (auto [inning, clip] : {std::pair{1, 31}, {2, 32}, {3, 33}, {4, 35}}) {
        GameArea.status.inning = uint8_t(inning);
        std::set<int32_t> progress;
        for (int32_t i = 0; i < 60; ++i) {
            AmbienceClipVoice = AmbienceClipVoiceRecord{{}, 0, 0, 0, {}, -1, -1};
            Rec.requests.clear();
            SOUND_RallyPick();
            // Picks from 36 up are other rallies and are ignored. The set must end up holding just
            // the expected clip, so that clip has to turn up at least once in the 60 tries.
            if (lastclip() < 36) progress.insert(lastclip());
        }
        EXPECT_EQ(progress, (std::set<int32_t>{clip})) << inning;
    }
    GameArea.status.innings = 9;
    GameArea.status.inning = 8;
    for (int32_t i = 0; i < 60; ++i) {
        AmbienceClipVoice = AmbienceClipVoiceRecord{{}, 0, 0, 0, {}, -1, -1};
        SOUND_RallyPick();
        // Clip 35 belongs to the last inning, so the eighth of nine must not produce it.
        EXPECT_NE(lastclip(), 35);
    }
    CrowdMood.ralliesoff = 1;
    EXPECT_EQ(asked(SOUND_RallyPick, 3), 0u);
    // The organ's groups.
    for (auto [group, lo, hi] : {std::tuple{0, 0, 7}, {3, 8, 16}, {5, 17, 25}, {2, 26, 38}, {6, 39, 52}, {7, 53, 62}}) {
        for (int32_t i = 0; i < 40; ++i) {
            AmbienceClipVoice = AmbienceClipVoiceRecord{{}, 0, 0, 0, {}, -1, -1};
            SOUND_OrganTune(group);
            EXPECT_GE(lastclip(), lo);
            EXPECT_LE(lastclip(), hi);
            EXPECT_EQ(lastarchive(), "ZZZ2MUS.BIG");
        }
    }
}

TEST_F(GameSound, AnnouncerPicksGroupsAndFlags) {
    SOUND_ResetAnnouncerPicks();
    memset(AnnouncerPickState.group, 0, sizeof AnnouncerPickState.group);
    std::set<int32_t> seen;
    for (int32_t i = 0; i < 108; ++i) seen.insert(SOUND_PickAnnouncerClip());
    // Repeats are allowed, so 108 picks need not give 108 different clips, but more than 60 must
    // differ.
    EXPECT_GT(seen.size(), 60u);   // fresh clips first
    for (int32_t c : seen) EXPECT_EQ(AnnouncerPickState.clip[c], 1);
    // Group 0 used up: further picks of group 0 repeat a used clip.
    for (int32_t c = 0; c < 11; ++c) AnnouncerPickState.clip[c] = 1;
    // With clips 0 to 10 all marked as used, a pick must still return a valid number from 0 to 107
    // rather than fail or keep searching.
    for (int32_t i = 0; i < 50; ++i) {
        int32_t c = SOUND_PickAnnouncerClip();
        EXPECT_GE(c, 0);
        EXPECT_LT(c, 108);
    }
    // All four groups marked: the flags start over.
    for (int32_t &g : AnnouncerPickState.group) g = 1;
    SOUND_PickAnnouncerClip();
    // The pick clears the four marks and then sets the one for the group it chose, so exactly one
    // is left.
    EXPECT_EQ(std::count(std::begin(AnnouncerPickState.group), std::end(AnnouncerPickState.group), 1), 1);
    clipfamilies();
    EXPECT_EQ(SOUND_PlayAnnouncerNow(), 1);
    EXPECT_EQ(AmbienceClipVoice.play.vol, 64);   // the level overridden by the effects option
    EXPECT_EQ(SOUND_PlayAnnouncerNow(), 0);      // busy
}
