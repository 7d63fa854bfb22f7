// The data tool's library: writers for the formats the game reads (archives
// in both header forms, packed data, the data-file trailer, text tables, the
// player file, the registry store) and the default install made of them. The
// command-line tool builds the install folder with it; tests build their
// fixtures with it.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using ToolBytes = std::vector<uint8_t>;

struct ToolEntry {
    std::string name;
    ToolBytes data;
};

// An archive of the entries in order, in BIG_COMPACT (1) or BIG_BIGF (2)
// form; empty when the entries do not fit the form (the compact form holds
// offsets and sizes below 16 MiB and a header below 64 KiB).
ToolBytes TOOL_WriteArchive(const std::vector<ToolEntry> &entries, uint32_t form);
// The same with every entry starting on a multiple of align bytes (a power
// of two), so shapes and fonts can be read in place in the held archive.
ToolBytes TOOL_WriteAlignedArchive(const std::vector<ToolEntry> &entries, uint32_t form, uint32_t align);

// Packers; each answers a whole packed block that unpack turns back into the
// data. Huffman takes the code 0x30, 0x32 or 0x34 (with running-sum passes).
ToolBytes TOOL_PackLZ(const uint8_t *data, uint32_t length);
ToolBytes TOOL_PackRLE(const uint8_t *data, uint32_t length);
ToolBytes TOOL_PackHuff(const uint8_t *data, uint32_t length, uint32_t code);
ToolBytes TOOL_PackBTree(const uint8_t *data, uint32_t length);
inline ToolBytes TOOL_PackLZ(const ToolBytes &d) { return TOOL_PackLZ(d.data(), uint32_t(d.size())); }
inline ToolBytes TOOL_PackRLE(const ToolBytes &d) { return TOOL_PackRLE(d.data(), uint32_t(d.size())); }
inline ToolBytes TOOL_PackHuff(const ToolBytes &d, uint32_t code) {
    return TOOL_PackHuff(d.data(), uint32_t(d.size()), code);
}
inline ToolBytes TOOL_PackBTree(const ToolBytes &d) { return TOOL_PackBTree(d.data(), uint32_t(d.size())); }

// The data followed by its "CRCF" trailer.
ToolBytes TOOL_AddCrcTrailer(const ToolBytes &data);

// Bit writer for the Huffman stream, most significant bit first.
struct ToolBits {
    ToolBytes bytes;
    uint32_t acc = 0;
    int32_t count = 0;
    void put(uint32_t value, int32_t n);
    void number(uint32_t value);   // k zeros, a one, k + 2 bits
    void flush();
};

// Native file helpers of the tool.
bool TOOL_ReadFile(const char *path, ToolBytes *data);
bool TOOL_WriteFile(const char *path, const ToolBytes &data);

// ---- images and shapes ----

// An image as ARGB words (straight, not premultiplied), row by row.
struct ToolImage {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
};
bool TOOL_ReadPng(const std::string &path, ToolImage *image, std::string &error);
bool TOOL_WritePng(const std::string &path, const ToolImage &image);

// A shape: its 16-byte header and the pixel rows as given.
ToolBytes TOOL_Shape(uint32_t type, int32_t width, int32_t height, const ToolBytes &pixels, int16_t centrex = 0,
                     int16_t centrey = 0, uint32_t position = 0);
// A colour-table block of a table type (36, 34, 41, 45, 44 or 42) from ARGB entries.
ToolBytes TOOL_Clut(uint32_t type, const std::vector<uint32_t> &argb);
// The shape with the block attached behind it (4-byte aligned), its offset set.
ToolBytes TOOL_AttachClut(const ToolBytes &shape, const ToolBytes &clut);
// The shape's pixels packed with a pack code, type bit 7 set, its colour
// table attached behind the packed bytes.
ToolBytes TOOL_PackShape(const ToolBytes &shape, uint32_t code);
struct ToolShapeEntry {
    std::string name;   // four characters
    ToolBytes shape;
};
ToolBytes TOOL_ShapeFile(const std::vector<ToolShapeEntry> &shapes);
// An image in a shape type: 32 (premultiplied), 24, 16 and 15 (transparent
// below alpha 64), 8 and 4 (the image's colours in an attached ARGB table,
// transparent pixels on the key index). Empty with a message when it does
// not fit.
ToolBytes TOOL_ImageToShape(const ToolImage &image, uint32_t type, std::string &error);
// The shape files listed in ART/shapes.txt ("FILE NAME SOURCE TYPE [packed]"
// a line) written into the data folder; ".qfs" files are packed whole.
bool GEN_BuildShapeFiles(const std::string &art, const std::string &data, std::string &error);

// ---- fonts ----

struct ToolGlyph {
    uint16_t code;
    int32_t width, height;
    int32_t advance, xoffset, yoffset;
    std::vector<uint8_t> levels;   // width x height: 0 or 1 (1-bit), 0..15 (4-bit)
};
// A font file of the glyphs (sorted by code) on a 1- or 4-bit sheet; empty
// for another depth.
ToolBytes TOOL_FontFile(std::vector<ToolGlyph> glyphs, int32_t depth, int32_t ascent, int32_t descent,
                        uint32_t encoding = 0, int32_t wrap = 0);
// "smooth.ffn" of the default install: the built-in glyphs at twice their
// size with 16 levels of coverage.
ToolBytes GEN_SmoothFont();
// The five in-game fonts "font320.ffn" .. "font1152.ffn": one face at the
// glyph heights of GEN_InGameFontHeights, ASCII 0x20-0x7E, the key and
// arrow pictures 0x80 and 0x84-0x89 and the pad buttons 1-10 at 0x90-0x99,
// each sheet no wider than 256 pixels (the 3D driver's font page).
extern const int32_t GEN_InGameFontHeights[5];
std::vector<ToolEntry> GEN_InGameFonts();

// ---- the default install ----

// A text table file: N little-endian offsets, then the NUL-terminated texts.
ToolBytes GEN_TextTable(const std::vector<std::string> &texts);

// Reads a text source (see tools/text/) and gives the texts of one language
// (0 English, 1 Spanish), one per id. False with a message when the source
// is malformed or a text is too long for its entry.
bool GEN_ReadTextSource(const std::string &path, int32_t language, std::vector<std::string> &texts,
                        std::string &error);

// A complete "zplayers.att" of 825 invented players, 363 of them pitchers
// with long records, spread over the built-in rosters; the same seed always
// gives the same bytes.
ToolBytes GEN_PlayerFile(uint32_t seed);

// A line-up file for teams 0..32 of the built-in rosters, made from the
// players of a player file: charts without (withdh 0, with the rotations) or
// with the designated hitter.
ToolBytes GEN_LineupFile(const ToolBytes &players, int32_t withdh);
// A "topten.bin" of ten free entries.
ToolBytes GEN_TopTenFile();

// The schedule files of a season-length option 0..3 (15, 30, 60 or 162
// games over 18, 35, 67 or 182 days): the Harbor League's and the Summit
// League's file, or the one file of both for option 3. Every team plays its
// games, one a day at most, home and away in turn as far as the pairings
// allow; the All-Star game stands alone on the middle day.
std::vector<ToolEntry> GEN_ScheduleFiles(int32_t option);
std::vector<ToolEntry> GEN_AllScheduleFiles();   // the seven files of all four lengths
int32_t GEN_ScheduleAllStarDay(int32_t option);

// Sets the given values of one key of the registry store in use (the one
// plat_regstorepath names): a value is (name, "s:text") or (name, "d:number").
// False at the first value the store refuses.
using GenValues = std::vector<std::pair<std::string, std::string>>;
bool GEN_WriteRegistry(const std::string &key, const GenValues &values);
// The values of a default install in the given native folder, everything
// installed; the folder is given in the game's drive-letter spelling.
GenValues GEN_DefaultInstallValues(const std::string &folder);
// Values the next GEN_BuildInstall writes beside the defaults (the data tool's
// --game puts the development hand-over here).
extern GenValues GEN_InstallExtras;
// A cache file of entries (name and bytes each): false when it is missing or
// damaged (out then empty). The write goes through a temporary file.
bool TOOL_ReadEntryCache(const std::string &path, std::vector<ToolEntry> &out);
void TOOL_WriteEntryCache(const std::string &path, const std::vector<ToolEntry> &files);
// The play-by-play's clips all silent in the next GEN_BuildInstall (as with
// VELMORA_SPEECH=silent): the data tool's --no-speech.
extern bool GEN_SilentSpeech;

// Builds the default install in the native folder: its Data, Save, Replay and
// User folders, the text tables in both languages from the text sources, the
// player file from the seed, the line-up files made from it, an empty top
// ten, the schedule files, the motion set, the shape files from the PNG
// sources in the "art" folder beside the text sources, the page layouts of
// the "layouts" folder beside them ("zlayout.big"), the 33 ballpark
// archives (Art/Grodex/Stadium), and the program's key in the registry store.
// False with a message at the first step that fails.
bool GEN_BuildInstall(const std::string &folder, const std::string &sources, uint32_t seed, std::string &error);

// ---- motion ----

// One sequence to write: the record's words, its keys (each 3 x joints + 4
// values: root x, y, z, three angles per joint, the duration word whose low
// byte d makes the key last 2^d frames) and its events (frame, id).
struct ToolMotion {
    uint16_t joints = 20, rate = 600, flags = 0;
    int16_t travelx = 0, travelz = 0;
    std::vector<std::vector<int16_t>> keys;
    std::vector<std::pair<uint16_t, uint16_t>> events;
};

// One key in the run codec (zeros, nibbles, bytes and big-endian words).
ToolBytes TOOL_EncodeKey(const std::vector<int16_t> &values);
// A slot bank file of the sequences, in order.
ToolBytes GEN_SlotBank(const std::vector<ToolMotion> &sequences);
// A main motion file: the players' and umpires' skeletons of 20 joints and a
// one-joint skeleton for the ball, bat and base, the 168 sequences (fewer
// are padded with the table's), the 33 generated figure models. Empty when the sequences
// do not fit the file's regions.
ToolBytes GEN_MainMotion(const std::vector<ToolMotion> &sequences);
// The generated motion of a sequence id, from the tuning table
// (tools/lib/motiontable.cpp): its frame count split into keys of a standing
// figure whose limbs swing through the motion, its events and travel.
ToolMotion GEN_TableMotion(uint16_t id);
// The head-morph file: one set for the head model with the generated face's
// eight entries (tools/lib/figures.h).
ToolBytes GEN_MorphFile();
// The whole motion set: "ymotdata.mot", the slot banks, the 35 matchup
// banks and "yMdlAnim.ma", named as the game reads them.
std::vector<ToolEntry> GEN_MotionSet();
// The computer managers' twelve decision tables (".AIT"), from managertable.cpp.
std::vector<ToolEntry> GEN_ManagerTables();

// ---- ballparks ----

// ---- cameras (tools/lib/cameras.cpp) ----
struct CameraDef;
// Every definition of the default set: the 89 named cameras in number order,
// "BehindPlate", "RevSpec1", the seven zone cameras and the phase cameras.
std::vector<CameraDef> GEN_CameraDefs();
// A definition file of the records, in order.
ToolBytes GEN_CameraDefFile(const std::vector<CameraDef> &defs);
// "zgamecam.def", "zgamecam.pha" and "zderbcam.pha" for the install's Data folder.
std::vector<ToolEntry> GEN_CameraFiles();

// The generated park of a stadium index 0..32, its dimensions and looks from
// the park tables (tools/lib/parktable.cpp): the object file, the light bank
// (day, or of light variant 'D', 'L' or 'N'), and the archive "x" + code +
// ".viv" holding both in the three light variants with the texture list and
// shape file.
ToolBytes GEN_StadiumObjects(int32_t park);
ToolBytes GEN_StadiumLights(int32_t park);
ToolBytes GEN_StadiumLightsFor(int32_t park, char letter);
// Every park's texture list, and a park's shape file with its textures.
ToolBytes GEN_ParkTextureList();
ToolBytes GEN_ParkShapes(int32_t park);
// The software road's ground packs "s"/"f" x "ld565"/"ld555" of ground sets
// 1..7 for the stadium art folder.
std::vector<ToolEntry> GEN_GroundPacks();
ToolEntry GEN_GroundPack(int32_t set, int32_t high, int32_t is565);
// The uniform packs "xytm%02dh/i/a.qfs" of every team id of the generated
// league (the "i" pack for the teams with an alternate home uniform), for
// the team art folder, and the in-game pack "xingame.qfs", which the scene
// reads from the stadium art folder; pages laid out by scene/teamlayout.h.
std::vector<ToolEntry> GEN_TeamPacks();
ToolEntry GEN_InGamePack();
ToolBytes GEN_StadiumArchive(int32_t park);
std::vector<ToolEntry> GEN_StadiumArchives();   // all 33, named as the game reads them

// Sound fixtures: a tone, the block ADPCM encoder (compression 7) and the
// speech codec's bit writer (compression 9).
std::vector<int16_t> TOOL_Tone(double frequency, int32_t rate, int32_t frames, int32_t amplitude,
                               int32_t channels = 1);
// Whole blocks of 28 frames (the last padded with silence), interleaved
// samples in; each block's predictor and shift chosen for the least error
// as the integer decoder rebuilds it.
ToolBytes TOOL_EncodeXa(const int16_t *samples, int32_t frames, int32_t channels);
// The same as packets of framesperpacket frames: an 8-byte header with the
// decoder's predictor state at the packet's start, then the blocks.
std::vector<ToolBytes> TOOL_EncodeXaPackets(const int16_t *samples, int32_t frames, int32_t channels,
                                            int32_t framesperpacket);

// Bit writer of the speech codec: least significant bit first.
struct ToolSpeechBits {
    ToolBytes bytes;
    uint32_t acc = 0;
    int32_t count = 0;
    void put(uint32_t value, int32_t n);
    void flush();
    // The stream header: grid mode, threshold field (threshold = 32 - it),
    // base gain field, gain ratio field.
    void header(int32_t grid, int32_t threshold, int32_t basegain, int32_t ratio);
    // Excitation codes. The full code's state starts at 0 each subframe.
    void simple(int32_t value);                  // 0, -2 or +2
    void full(int32_t *state, int32_t value);    // any value
    void zerorun(int32_t *state, int32_t count); // 7..70 positions of 0
};

// Sound banks ("BNKl"). A patch is a tag list built with ToolPatch; tags
// whose value is a table (envelopes, curves, LFOs) are laid out after the
// list and the sample data after all headers, with their offsets filled in
// by TOOL_WriteBank.
struct ToolSampleData {
    int32_t bits = 16, channels = 1, compression = 0, rate = 22050, frames = 0;
    int32_t loopstart = -1, loopend = -1, quality = 50, method = 0;
    ToolBytes data;
};
struct ToolPatch {
    ToolBytes tags;
    struct Fix {
        size_t at;       // value bytes in tags
        int32_t sample;  // >= 0: the sample's data offset; else -1 - table index
    };
    std::vector<Fix> fixes;
    std::vector<ToolBytes> tables;
    void tag(int32_t tag, int32_t value, int32_t bytes = 0);   // bytes 0: the fewest that hold it
    void table(int32_t tag, const ToolBytes &bytes);           // value = offset of the table
    void sample(int32_t index, const ToolSampleData &s);       // 0xFD and the description
    void endtimbre() { tags.push_back(0xFE); }
};
// Patches may be empty (no tags: an empty entry). version 2 or 4.
ToolBytes TOOL_WriteBank(const std::vector<ToolPatch> &patches, const std::vector<ToolSampleData> &samples,
                         int32_t version = 2);
// An envelope table: segments of {ticks, level}.
ToolBytes TOOL_Envelope(const std::vector<std::pair<int32_t, int32_t>> &segments);

// A sound stream (".ASF" music, speech clips): an "SCHl" header chunk with
// the format's tags, "SCDl" packets of framesperpacket frames (block ADPCM
// packets for compression 7) and the closing "SCEl".
ToolBytes TOOL_WriteSoundStream(const int16_t *samples, int32_t frames, int32_t channels, int32_t rate,
                                int32_t compression, int32_t framesperpacket);

// The crowd engine's file ("zcrowd.orc"): the fixed part, then the curves
// each loop with a patch uses, its curve offsets counted from their fields.
struct ToolCrowdEvent {
    uint8_t defined = 0;
    int8_t patch = -1;
    int16_t boost = 0, cap = 0;
    uint32_t rate = 0, decay = 0;   // rise per tick, 16.16; decay time
};
struct ToolCrowd {
    uint8_t version = 2, startevent = 0, share = 50;
    int16_t lowbase = 0, lowspread = 0, highbase = 0, highspread = 0;
    int32_t fallbase = 100, fallspread = 0, risebase = 100, risespread = 0;
    int8_t patch[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    ToolCrowdEvent events[16];
    std::vector<int8_t> volume[8], bend[8];   // 512 each for a loop with a patch
};
ToolBytes TOOL_WriteCrowdFile(const ToolCrowd &crowd);

// A line spoken by espeak-ng in a voice ("en-us+m3"), 22,050 Hz mono; cached
// by a hash of voice and text (VELMORA_SOUNDCACHE, else the user's cache
// folder). A hum of the line's length when the speaker is missing.
std::vector<int16_t> GEN_Speak(const std::string &voice, int32_t speed, int32_t pitch, const std::string &text);
// Speaks every line not yet cached, several speakers at a time, so the
// GEN_Speak calls that follow read the cache.
void GEN_SpeakBatch(const std::string &voice, int32_t speed, int32_t pitch, const std::vector<std::string> &texts);
// The play-by-play's speech set from the phrase source and the player file:
// "Audio/Speech/YYYYPBYP.OFF", "ZZZZPBYP.BIG" (phrases) and "ZYZZPBYP.BIG"
// (names). With only, just those clip ids are spoken (test fixtures); the
// rest point at a short silence.
std::vector<ToolEntry> GEN_SpeechSet(const ToolBytes &players, const std::vector<int32_t> *only = nullptr);
// The words a clip id says ("" for silence).
std::string GEN_ClipWords(const ToolBytes &players, int32_t clip);
// The ballpark's clip families: the seven ".BIG" archives and their ".OFF"
// tables, named with their folder under the install ("Audio/Pa/ZZZ2PAA.BIG"),
// spoken from the text lists in sources ("sound/*.txt") and synthesised.
std::vector<ToolEntry> GEN_ClipFiles(const std::string &sources);
// The crowd engine's file of the install.
ToolBytes GEN_CrowdFile();

// The install's sound files by name: the banks (".GEN", for Audio\Sfx) and
// the menu music (".ASF", for Audio\Music).
std::vector<ToolEntry> GEN_SoundFiles(const std::string &sources = "");
// The samples of a menu tune (0: "ZXMENU.ASF", 1: "ZXMENU2.ASF") before they
// are packed into the stream: 22,050 Hz mono.
std::vector<int16_t> GEN_MenuTune(int32_t track);

// ---- the front end's art ----

// The front end's style source (tools/layouts/style.inc): its "@define"
// symbols, read as colours (three numbers), numbers or words.
struct FrontStyle {
    std::map<std::string, std::string> symbols;
    std::vector<std::string> words(const std::string &name) const;
    uint32_t colour(const std::string &name) const;   // opaque ARGB; magenta when missing
    int32_t number(const std::string &name) const;
};
bool GEN_ReadFrontStyle(const std::string &path, FrontStyle &style, std::string &error);
// The style's font and button-size symbols, in page font order.
extern const char *const FrontFontSymbols[4];
extern const char *const FrontButtonSymbols[3];
// A font file of a DejaVu face (FreeType, 4-bit coverage) at a pixel size.
ToolBytes GEN_RenderFont(const std::string &face, int32_t pixels, std::string &error);
// The page fonts the style names, as ".ffn" entries.
std::vector<ToolEntry> GEN_FrontFonts(const FrontStyle &style, std::string &error);
// A club's two colours, which every picture of it (menu logos, in-game
// logos) is drawn in.
struct TeamArt {
    uint32_t primary, secondary;
};
extern const TeamArt TeamArtTable[35];
ToolImage GEN_TeamLogo(int32_t team, int32_t size);
// "zcommon.big": the button looks, slider parts, list highlights, the nine
// "BACKGROUND" frames, 33 team logos, 10 rating bars, 70 controller icons
// and the page fonts, entries on 4-byte boundaries.
bool GEN_CommonArchive(const FrontStyle &style, ToolBytes &archive, std::string &error);
// "placeholder.fsh" of the Art\Frontend folder.
ToolBytes GEN_PlaceholderImage(const FrontStyle &style);

// ---- page layouts ----

// A layout source (".fel" in tools/layouts) with the tool's own directives
// expanded ("@define NAME VALUE", "$NAME", "@include FILE" indented by the
// blanks before it) and CR LF line ends, as the game reads it.
bool GEN_ExpandLayout(const std::string &path, std::string &text, std::string &error);
// Checks a layout's text with the game's own parser and its page-start
// limit; false with the game's refusal.
bool GEN_CheckLayout(const std::string &name, const std::string &text, std::string &error);
// "zlayout.big": every ".fel" of the folder expanded, checked, packed and
// named after the layout up to its first "." with ".qfe". The entry names
// are added to names when given.
bool GEN_CompileLayouts(const std::string &folder, ToolBytes &archive, std::vector<std::string> *names,
                        std::string &error);
// The text of a layout (by its name or entry name) from a compiled archive.
bool GEN_LayoutText(const ToolBytes &archive, const std::string &layout, std::string &text, std::string &error);
// The element tree the game builds from a layout's text, as FEL_DumpTree
// gives it.
bool GEN_DumpLayout(const std::string &name, const std::string &text, std::string &dump, std::string &error);
