/*
 * Picks one IPv4 address to stand for the machine and writes it as dotted text. The loopback
 * switch comes first, set by a call or else by one read of the environment; with it off,
 * candidates come from an installed provider or the system's interface list. The switch, the
 * provider and the read-once flag are process-wide atomics, and addresses are held in network byte
 * order.
 */
#include "net/localaddr.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<LocalAddressProvider> g_provider{nullptr};
std::atomic<uint32_t> g_loopback{0};
std::atomic<bool> g_envread{false};

bool isloopback(uint32_t networkorder) { return (ntohl(networkorder) >> 24) == 127; }

bool parseloopback(const char *dotted, uint32_t *out) {
    in_addr a{};
    if (!dotted || inet_pton(AF_INET, dotted, &a) != 1 || !isloopback(a.s_addr))
        return false;
    *out = a.s_addr;
    return true;
}

void readenvironment() {
    if (g_envread.exchange(true))
        return;
    uint32_t a = 0;
    if (parseloopback(getenv("VELMORA_NET_LOOPBACK"), &a))
        g_loopback.store(a);
}

}  // namespace

int32_t NET_InterfaceAddresses(uint32_t *addresses, int32_t capacity) {
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    int32_t count = 0;
    for (ifaddrs *i = list; i && count < capacity; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_RUNNING) == 0)
            continue;
        addresses[count++] = reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr;
    }
    freeifaddrs(list);
    return count;
}

void NET_SetLocalAddressProvider(LocalAddressProvider provider) { g_provider.store(provider); }

int32_t NET_SetLoopback(const char *dotted) {
    // Claims the one environment read, so a later query can't overwrite this choice, even when the
    // choice was to clear the switch.
    g_envread.store(true);
    uint32_t a = 0;
    bool taken = parseloopback(dotted, &a);
    g_loopback.store(taken ? a : 0);
    return taken ? 1 : 0;
}

uint32_t NET_LoopbackAddress() {
    readenvironment();
    return g_loopback.load();
}

int32_t NET_LocalAddress(char *out) {
    out[0] = 0;
    uint32_t chosen = NET_LoopbackAddress();
    if (!chosen) {
        constexpr int32_t CAPACITY = 32;
        uint32_t addresses[CAPACITY];
        LocalAddressProvider provider = g_provider.load();
        int32_t count = (provider ? provider : NET_InterfaceAddresses)(addresses, CAPACITY);
        // Keeps the loops inside the array if a provider reports more than it was offered; a
        // negative count skips both loops.
        if (count > CAPACITY)
            count = CAPACITY;
        for (int32_t i = 0; i < count && !chosen; ++i)
            if (addresses[i] && !isloopback(addresses[i]))
                chosen = addresses[i];
        for (int32_t i = 0; i < count && !chosen; ++i)
            if (isloopback(addresses[i]))
                chosen = addresses[i];
    }
    if (!chosen)
        return 0;
    in_addr a{};
    a.s_addr = chosen;
    if (!inet_ntop(AF_INET, &a, out, NET_ADDRESSTEXT)) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

int32_t RAS_Load() { return 0; }

int32_t NET_SetAutodial(int32_t value) {
    (void)value;
    return -1;
}
