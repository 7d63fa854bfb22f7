// Stations for the IPX tests: each test process takes its own SAP port and
// a station of 127.0.0.2-127.0.0.9, with the loopback guard on; every test
// ends by showing the guard refused nothing.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "cmn/memory.h"
#include "net/wsock.h"
#include "plat/sockets.h"
#include "win/threads.h"

inline void ipxstation(int32_t n) {
    char text[32];
    snprintf(text, sizeof text, "127.0.0.%d", n);
    setenv("VELMORA_IPX_STATION", text, 1);
}

struct IpxTest : testing::Test {
    uint32_t refusedbefore = 0;
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        plat_setloopbackguard(1);
        refusedbefore = plat_guardrefusals();
        setenv("VELMORA_IPX_SEGMENT", "127.0.0.2-127.0.0.9", 1);
        // Distinct per process, so test programs side by side never meet.
        IpxSapPort.store(uint16_t(20000 + getpid() % 20000));
        ipxstation(2);
    }
    void TearDown() override { EXPECT_EQ(plat_guardrefusals(), refusedbefore); }
};
