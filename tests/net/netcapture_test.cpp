// The capture switch for debugging: its setting's form, and a run that
// raises the levels, records and leaves "netcap.txt" in the per-user folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cmn/capture.h"
#include "cmn/memory.h"
#include "net/netcapture.h"

namespace {

// The accepted form is a level from 1 to 5, optionally followed by a comma and a number of entries
// from 1 to 65536. Without the second part there are 256 entries. The zeros in refused rows are
// fillers that are not compared.
TEST(NetCapture, SettingForm) {
    struct Case {
        const char *text;
        int32_t ok, level;
        uint32_t entries;
    } cases[] = {
        {"3", 1, 3, 256},  {"5,16", 1, 5, 16}, {"1,65536", 1, 1, 65536}, {"0", 0, 0, 0},
        {"6", 0, 0, 0},    {"2,0", 0, 0, 0},   {"2,65537", 0, 0, 0},     {"2,", 0, 0, 0},
        {"2x", 0, 0, 0},   {"", 0, 0, 0},      {",4", 0, 0, 0},          {"2,4,5", 0, 0, 0},
    };
    for (const Case &c : cases) {
        int32_t level = 0;
        uint32_t entries = 0;
        EXPECT_EQ(netcaptureparse(c.text, &level, &entries), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(level, c.level) << c.text;
            EXPECT_EQ(entries, c.entries) << c.text;
        }
    }
}

TEST(NetCapture, RaisesTheLevelsAndDumpsToTheUserFolder) {
    if (!memisinitialised())
        initdefaultmem();
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // literal.
    char pattern[] = "/tmp/velmora-netcap-XXXXXX";
    std::string folder = mkdtemp(pattern);
    setenv("VELMORA_USERDATA", folder.c_str(), 1);
    // Level 4 must reach both the packet and the service layer, with room for 8 entries.
    setenv("VELMORA_NETCAPTURE", "4,8", 1);
    ASSERT_EQ(netcapturesetup(), 1);
    EXPECT_EQ(PacketCaptureLevel.load(), 4);
    EXPECT_EQ(ServiceCaptureLevel.load(), 4);
    EXPECT_EQ(capturecapacity(), 8u);
    capturedata("open", nullptr, nullptr, 0, 1, 2);
    EXPECT_EQ(netcapturedump(), 1);
    std::ifstream in(folder + "/netcap.txt");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find("ATTN 02:"), std::string::npos) << line;
    EXPECT_NE(line.find("open"), std::string::npos) << line;
    // The dump also gives the buffer up, so the capacity falls from 8 to 0.
    EXPECT_EQ(capturecapacity(), 0u);
    // The setting and both levels belong to the whole process and would keep later tests
    // capturing.
    unsetenv("VELMORA_NETCAPTURE");
    PacketCaptureLevel.store(0);
    ServiceCaptureLevel.store(0);
    std::filesystem::remove_all(folder);
}

}  // namespace
