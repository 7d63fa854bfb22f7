// Start-up's address check over the interface addresses: a machine whose
// host name resolves to 127.0.1.1 but that has a real interface address is
// reachable; one with only loopback is not.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "comms/localaddr.h"
#include "net/localaddr.h"

namespace {

uint32_t ip(const char *dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

int32_t withinterface(uint32_t *out, int32_t capacity) {
    if (capacity < 2)
        return 0;
    out[0] = ip("127.0.0.1");
    out[1] = ip("192.0.2.7");
    return 2;
}

int32_t onlyloopback(uint32_t *out, int32_t capacity) {
    if (capacity < 1)
        return 0;
    out[0] = ip("127.0.1.1");
    return 1;
}

TEST(StartupAddressCheck, InterfaceAddressCountsLoopbackDoesNot) {
    NET_SetLoopback(nullptr);
    struct Case {
        LocalAddressProvider provider;
        int32_t answer;
        const char *text;
    } cases[] = {{withinterface, 1, "192.0.2.7"}, {onlyloopback, -2, "127.0.1.1"}};
    for (const Case &c : cases) {
        COMMS_ForgetLocalAddress();
        NET_SetLocalAddressProvider(c.provider);
        EXPECT_EQ(COMMS_CheckLocalAddress(), c.answer) << c.text;
        EXPECT_STREQ(COMMS_LocalAddress(), c.text);
        // Once per run: a changed machine is not asked again.
        NET_SetLocalAddressProvider(c.provider == withinterface ? onlyloopback : withinterface);
        EXPECT_EQ(COMMS_CheckLocalAddress(), c.answer) << c.text;
    }
    NET_SetLocalAddressProvider(nullptr);
    COMMS_ForgetLocalAddress();
}

}  // namespace
