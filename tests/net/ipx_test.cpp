/*
 * Checks the IPX-over-UDP transport from the bottom up: address text and segments, settings, the
 * receive and send queues, the SAP packets, and finally real sockets on loopback. The queue tests
 * push datagrams straight into a record that has no pumps, so each result depends only on the
 * order of the calls. The socket tests run real pumps, with each record taking the station that
 * ipxstation last chose, so that call must come before the open. Pumps deliver in their own time,
 * so those tests wait on a count or a queue length before they receive.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ipxsupport.h"
#include "net/wsock.h"
#include "plat/sockets.h"
#include "support/wait.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes ip and port as plain numbers. For 0x7F000004 and 0x5000 the bytes are four zeros of
// network, 7F 00 00 04 00 00 of node, then 50 00 of socket, high byte first.
NetAddress at(uint32_t ip, uint16_t port) {
    NetAddress a;
    ipx_makeaddress(ip, port, &a);
    return a;
}
constexpr uint32_t Station2 = 0x7F000002, Station3 = 0x7F000003;

TEST(IpxAddress, TextParsesTenNumbersInTheirBases) {
    // For a text that must be refused, bytes is left empty and not compared.
    struct Case {
        const char *text;
        int32_t ok;
        uint8_t bytes[10];
    } cases[] = {
        {"0 0 0 0 0x00 0xa0 0xc9 0x12 0x34 0x56", 1, {0, 0, 0, 0, 0x00, 0xA0, 0xC9, 0x12, 0x34, 0x56}},
        {"1:2:3:4:010:0XFF:9:0:255:7", 1, {1, 2, 3, 4, 8, 0xFF, 9, 0, 255, 7}},   // octal, upper-case prefix
        {"1  2 3 4 5 6 7 8 9", 1, {1, 0, 2, 3, 4, 5, 6, 7, 8, 9}},                 // an empty field is 0
        {"0 0 0 0 0 0 0 0 0", 0, {}},                                              // nine
        {"0 0 0 0 0 0 0 0 0 0 0", 0, {}},                                          // eleven
        {"0 0 0 0 0 0 0 0 0 256", 0, {}},
        {"0 0 0 0 0 0 0 0 0 0x100", 0, {}},
        {"0 0 0 0 0 0 0 0 0 08", 0, {}},                                           // not octal
        {"", 0, {}},
    };
    for (const Case &c : cases) {
        NetAddress a;
        // Filled with junk first, so the zeros expected in bytes 12 to 19 must have been written
        // by the parser.
        memset(&a, 0xEE, sizeof a);
        ASSERT_EQ(ipx_addressfromtext(nullptr, c.text, 0x5000, &a), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(memcmp(a.bytes, c.bytes, 10), 0) << c.text;
        // The port comes from the argument, not the text: 0x5000 is stored as 50 then 00.
        EXPECT_EQ(a.bytes[10], 0x50);
        EXPECT_EQ(a.bytes[11], 0x00);
        for (int i = 12; i < 20; ++i)
            EXPECT_EQ(a.bytes[i], 0);
    }
}

TEST(IpxAddress, TextOutSameAddressAndTheStationForm) {
    NetAddress a = at(0x7F000005, 0x1234);
    // A network number that is not zero shows that the text carries it, while the comparison below
    // ignores it.
    a.bytes[0] = 0xAB;
    char text[NET_ADDRESSTEXT];
    uint16_t port = 0;
    ASSERT_EQ(ipx_addresstotext(nullptr, &a, text, &port), 1);
    // The text ends in a space, and parsing it back must not count that as an eleventh field. The
    // whole structure is compared after the round trip, its zero tail included.
    EXPECT_STREQ(text, "0xab 0x0 0x0 0x0 0x7f 0x0 0x0 0x5 0x0 0x0 ");
    EXPECT_EQ(port, 0x1234);
    NetAddress back;
    ASSERT_EQ(ipx_addressfromtext(nullptr, text, port, &back), 1);
    EXPECT_EQ(memcmp(&back, &a, sizeof a), 0);

    NetAddress b = a;
    b.bytes[0] = 0;   // another network number
    EXPECT_EQ(ipx_sameaddress(nullptr, &a, &b), 1);
    b.bytes[11] ^= 1;   // another socket
    EXPECT_EQ(ipx_sameaddress(nullptr, &a, &b), 0);
    EXPECT_EQ(ipx_addressip(&a), 0x7F000005u);
    EXPECT_EQ(ipx_addressport(&a), 0x1234);
}

TEST(IpxAddress, Segments) {
    uint32_t s[IPX_MAXSEGMENT];
    // Both ends of a range are included: 2 to 9 gives eight addresses.
    ASSERT_EQ(ipx_parsesegment("127.0.0.2-127.0.0.9", s, IPX_MAXSEGMENT), 8);
    EXPECT_EQ(s[0], 0x7F000002u);
    EXPECT_EQ(s[7], 0x7F000009u);
    ASSERT_EQ(ipx_parsesegment("10.0.0.1, 10.0.0.7", s, IPX_MAXSEGMENT), 2);
    EXPECT_EQ(s[1], 0x0A000007u);
    for (const char *bad : {"127.0.0.9-127.0.0.2", "10.0.0.0-10.0.1.0", "10.0.0.x", "", "1.2.3.4,,"})
        EXPECT_EQ(ipx_parsesegment(bad, s, IPX_MAXSEGMENT), 0) << bad;
}

// The station and the segment come from the environment first, else from
// the program's settings "IPX Station" and "IPX Segment"; a setting that
// does not parse leaves the machine's own address and subnet broadcast.
TEST(IpxAddress, StationAndSegmentFromTheSettings) {
    // The variables belong to the whole test program, so their values are kept and put back at the
    // end. An empty string here marks one to be unset again.
    std::string saved[3];
    const char *names[3] = {"VELMORA_REGISTRY", "VELMORA_IPX_STATION", "VELMORA_IPX_SEGMENT"};
    for (int i = 0; i < 3; ++i)
        if (const char *v = getenv(names[i]))
            saved[i] = v;
    // mkdtemp writes the final name over the Xs, so this must be a writable array.
    char folder[] = "/tmp/velmora-ipxsettings-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string store = std::string(folder) + "/registry";
    // Each call replaces the whole store. The station and segment functions are called again with
    // no reset between, so they have to notice the new contents themselves.
    auto write = [&](const char *values) {
        FILE *f = fopen(store.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fprintf(f, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvex\\Velmora]\n%s", values);
        fclose(f);
    };
    setenv("VELMORA_REGISTRY", store.c_str(), 1);
    unsetenv("VELMORA_IPX_STATION");
    unsetenv("VELMORA_IPX_SEGMENT");
    uint32_t s[IPX_MAXSEGMENT];

    write("IPX Station=s:127.0.0.5\nIPX Segment=s:127.0.0.5-127.0.0.7\n");
    EXPECT_EQ(ipx_station(), 0x7F000005u);
    ASSERT_EQ(ipx_segment(s, IPX_MAXSEGMENT), 3);
    EXPECT_EQ(s[0], 0x7F000005u);
    EXPECT_EQ(s[2], 0x7F000007u);
    setenv("VELMORA_IPX_STATION", "127.0.0.6", 1);
    setenv("VELMORA_IPX_SEGMENT", "127.0.0.8", 1);
    EXPECT_EQ(ipx_station(), 0x7F000006u) << "the environment first";
    ASSERT_EQ(ipx_segment(s, IPX_MAXSEGMENT), 1);
    EXPECT_EQ(s[0], 0x7F000008u);
    unsetenv("VELMORA_IPX_STATION");
    unsetenv("VELMORA_IPX_SEGMENT");

    write("IPX Station=s:127.0.0\nIPX Segment=s:127.0.0.9-127.0.0.2\n");
    // An address of three parts and a backwards range both fail to parse. The expected segment is
    // then a single entry, the broadcast plat_firstipv4 reports, or all ones if it leaves the
    // variable alone.
    uint32_t broadcast = 0xFFFFFFFFu;
    EXPECT_EQ(ipx_station(), plat_firstipv4(&broadcast));
    ASSERT_EQ(ipx_segment(s, IPX_MAXSEGMENT), 1);
    EXPECT_EQ(s[0], broadcast);

    remove(store.c_str());
    rmdir(folder);
    for (int i = 0; i < 3; ++i)
        if (saved[i].empty())
            unsetenv(names[i]);
        else
            setenv(names[i], saved[i].c_str(), 1);
}

// A record without pumps: datagrams go in as the receive pump hands them on.
struct Queues : IpxTest {
    WsockRecord *r = nullptr;
    void SetUp() override {
        IpxTest::SetUp();
        r = wsockopensocket(nullptr, nullptr, plat_udpsocket(), 1, 14, Station2, 0);
        ASSERT_NE(r, nullptr);
    }
    // GoogleTest runs this even after a fatal failure in SetUp, so r may still be null.
    void TearDown() override {
        if (r)
            wsockclosesocket(r);
        IpxTest::TearDown();
    }
    // Builds the datagram as it is on the wire, type byte first. The sender's port is 100, the
    // same one take asks for; valid 0 plays a datagram the socket layer marked as not usable.
    void put(uint32_t ip, uint8_t type, const std::string &payload = "", int32_t valid = 1) {
        Bytes d{type};
        d.insert(d.end(), payload.begin(), payload.end());
        wsockdeliver(r, d.data(), int32_t(d.size()), ip, 100, valid);
    }
    // Receives with a wanted type and address; the taken type and payload.
    std::string take(uint8_t type, uint32_t ip) {
        NetAddress a = at(ip, 100);
        char buffer[300];
        // WINRecv reads type and address as what is wanted and overwrites them with what it took.
        // A type of 0 means nothing matched, which becomes an empty string; a datagram without
        // payload still gives its one type letter.
        int32_t n = WINRecv(r, &a, &type, buffer, sizeof buffer);
        return type ? std::string(1, char(type)) + std::string(buffer, size_t(n)) : "";
    }
};

TEST_F(Queues, ReceiveTakesOtherTypesFromAnyoneAndThePeersOwn) {
    // The sender matters only for the wanted type. With three, two and q queued, asking for '='
    // from Station2 passes over three and takes two; the next call passes three again and takes q.
    put(Station3, '=', "three");
    put(Station2, '=', "two");
    put(Station3, 'q');
    EXPECT_EQ(take('=', Station2), "=two");
    EXPECT_EQ(take('=', Station2), "q");   // another type, from anyone
    EXPECT_EQ(take('=', Station2), "");    // the other peer's data stays
    EXPECT_EQ(qlength(&r->received), 1u);
    EXPECT_EQ(take('=', Station3), "=three");
}

TEST_F(Queues, FlushDropsOnlyThatTypeAndSender) {
    put(Station3, '=', "a");
    put(Station2, '=', "b");
    put(Station3, 'q');
    NetAddress three = at(Station3, 100);
    // Removes only a: b has the type but another sender, and q has the sender but another type.
    WINFlush(r, &three, '=');
    EXPECT_EQ(qlength(&r->received), 2u);
    // A null address matches every sender, so b goes and q remains.
    WINFlush(r, nullptr, '=');
    EXPECT_EQ(qlength(&r->received), 1u);
    EXPECT_EQ(take('=', Station2), "q");
}

TEST_F(Queues, FloodsAndRefusedDatagrams) {
    // Nine arrivals of one type leave eight: a0 is dropped to make room for a8, so the next one
    // taken is a1.
    for (int i = 0; i < 9; ++i)
        put(Station3, 'a', std::to_string(i));
    EXPECT_EQ(qlength(&r->received), 8u);
    EXPECT_EQ(take('=', Station2), "a1");   // the oldest went
    // Seven are left after that take. A zero type, an invalid mark and a datagram one byte over
    // the limit must each leave the count at seven.
    put(Station3, 0, "zero type");
    put(Station3, 'a', "wrong family", 0);
    Bytes huge(WSOCK_DATAGRAM + 1, 'a');
    EXPECT_EQ(wsockdeliver(r, huge.data(), int32_t(huge.size()), Station3, 100, 1), 0);
    EXPECT_EQ(qlength(&r->received), 7u);

    NetAddress to = at(Station3, 100);
    char payload[WSOCK_DATAGRAM] = {};
    EXPECT_EQ(WINSend(r, &to, '=', payload, WSOCK_DATAGRAM), 0);   // one byte too long with its type
    // The result is the payload length, which happens to be 1 here. With every buffer held, the
    // next send returns 0 at once instead of waiting for one.
    for (int i = 0; i < WSOCK_BUFFERS; ++i)
        EXPECT_EQ(WINSend(r, &to, '=', "x", 1), 1);   // no pumps: all eight stay held
    EXPECT_EQ(WINSend(r, &to, '=', "x", 1), 0);
}

TEST(Sap, GoldenQueryAndResponse) {
    uint8_t query[SAP_QUERYBYTES];
    sapbuildquery(query);
    // Two big-endian words: operation 1, a query, then the server type 0x08BE.
    EXPECT_EQ(Bytes(query, query + 4), (Bytes{0x00, 0x01, 0x08, 0xBE}));
    uint8_t response[SAP_RESPONSEBYTES];
    NetAddress a = at(0x7F000004, 0x5000);
    sapbuildresponse(response, &a, "KXGAME", 1);
    // A response is 66 bytes: operation and type to offset 4, the name padded with zeros to offset
    // 52, a 12-byte address to 64, then the hop count in two bytes.
    Bytes want = {0x00, 0x02, 0x08, 0xBE, 'K', 'X', 'G', 'A', 'M', 'E'};
    want.resize(52, 0);
    for (uint8_t b : {0, 0, 0, 0, 0x7F, 0, 0, 4, 0, 0, 0x50, 0x00, 0x00, 0x01})
        want.push_back(b);
    EXPECT_EQ(Bytes(response, response + 66), want);

    // A query is exactly four bytes, so three or five fail. Type 0xFFFF asks for all servers and
    // is accepted; a neighbouring type and operation 3 are not.
    struct Case {
        Bytes data;
        int32_t query;
    } cases[] = {
        {{0, 1, 0x08, 0xBE}, 1}, {{0, 1, 0xFF, 0xFF}, 1}, {{0, 1, 0x08, 0xBF}, 0},
        {{0, 3, 0x08, 0xBE}, 0}, {{0, 1, 0x08, 0xBE, 0}, 0}, {{0, 1, 0x08}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sapisquery(c.data.data(), int32_t(c.data.size())), c.query);
}

TEST_F(Queues, SearchSendsAWToEachMatchingUnicastEntry) {
    // Set by hand, so the response handler sees a search under way without any query being sent.
    strcpy(r->search, "KXGAME");
    // Returns one 64-byte entry without the operation word, since a response carries that word
    // once and then its entries back to back.
    auto entry = [](const char *name, uint32_t ip, uint16_t type = SAP_SERVERTYPE) {
        uint8_t response[SAP_RESPONSEBYTES];
        NetAddress a = at(ip, 0x4000);
        sapbuildresponse(response, &a, name, 1);
        response[2] = uint8_t(type >> 8);
        response[3] = uint8_t(type);
        return Bytes(response + 2, response + 66);
    };
    Bytes d = {0, 2};
    for (const Bytes &e : {entry("KXGAME", Station3), entry("OTHER", 0x7F000004), entry("KXGAME", 0x7F000005, 0x1234),
                           entry("KXGAME", 0x7F000006)})
        d.insert(d.end(), e.begin(), e.end());
    Bytes broadcast = entry("KXGAME", 0);
    // Offset 54 is 2 bytes of type, 48 of name and 4 of network. With an all-ones node the entry
    // names every station rather than one host, and it must get no search request.
    memset(broadcast.data() + 54, 0xFF, 6);   // the entry's node
    d.insert(d.end(), broadcast.begin(), broadcast.end());
    // The 1 says the packet was a response, not how many entries matched. OTHER fails on its name,
    // type 0x1234 on its type and the last entry on its broadcast node.
    EXPECT_EQ(saphandleresponse(r, d.data(), int32_t(d.size())), 1);
    ASSERT_EQ(qlength(&r->tosend), 2u);   // stations 3 and 6
    auto *first = static_cast<WsockBuffer *>(qfindindex(&r->tosend, 0));
    EXPECT_EQ(first->type, IPX_SEARCHREQUEST);
    EXPECT_EQ(ipx_addressip(&first->address), Station3);
    // The first data byte is the type and is counted in length. The name follows with its closing
    // zero, hence seven characters for KXGAME.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(first->data + 1), size_t(first->length - 1)),
              std::string("KXGAME", 7));
    // Not whole entries: a response, none of it used.
    d.resize(d.size() - 1);
    // Five entries make 322 bytes. At 321 the first four are still whole, yet none is used, so the
    // queue keeps its two requests.
    EXPECT_EQ(saphandleresponse(r, d.data(), int32_t(d.size())), 1);
    EXPECT_EQ(qlength(&r->tosend), 2u);
    // A query gives 0, which tells the caller it was not a response.
    Bytes query = {0, 1, 0x08, 0xBE};
    EXPECT_EQ(saphandleresponse(r, query.data(), 4), 0);
}

// Real sockets on loopback.

struct Arrivals {
    std::atomic<int32_t> count{0};
};
NetService ServiceA, ServiceB;

TEST_F(IpxTest, CloseEndsBothPumpsWithTheReceiveBlocked) {
    WsockRecord *r = ipxopensocket(0, &ServiceA, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ipx_addressip(&r->local), Station2);
    // Port 0 lets the system choose, and the local address must carry the port recorded in r.
    EXPECT_EQ(ipx_addressport(&r->local), r->port);
    threadsleep(20);   // the receive pump is in its wait
    auto start = std::chrono::steady_clock::now();
    wsockclosesocket(r);
    // The close has to wake the blocked receive; waiting for a datagram to arrive would overrun
    // this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

// Atomic because the receive pumps count while the test thread reads.
std::atomic<int32_t> Arrived{0};
void countarrival(NetService *, const NetAddress *) { Arrived.fetch_add(1); }

TEST_F(IpxTest, DatagramsBetweenTwoStationsAndBroadcasts) {
    // A port the system gives, free at that moment: a fixed one can be held
    // by another test program running beside this one.
    ipxstation(2);
    WsockRecord *a = ipxopensocket(0, &ServiceA, countarrival);
    ASSERT_NE(a, nullptr);
    ipxstation(3);
    WsockRecord *b = ipxopensocket(a->port, &ServiceB, countarrival);   // the same port on another station
    ASSERT_NE(b, nullptr);
    Arrived.store(0);
    EXPECT_EQ(WINSend(a, &b->local, '=', "hello", 5), 5);
    EXPECT_EQ(WINSend(b, nullptr, 'b', "all", 3), 3);   // to the port on every station
    // The broadcast reaches b's own station too.
    ASSERT_TRUE(waitfor([&] { return Arrived.load() == 3; }));
    char buffer[64];
    NetAddress from = a->local;
    uint8_t type = '=';
    // b may hold its own broadcast ahead of a's datagram: the two send pumps
    // get theirs out in either order.
    int32_t n = 0;
    for (int32_t i = 0; i < 2; ++i) {
        // Both are overwritten by each receive, so they are set again before the next try;
        // otherwise a taken broadcast would change what is asked for.
        type = '=';
        from = a->local;
        n = WINRecv(b, &from, &type, buffer, sizeof buffer);
        if (type == '=') break;
    }
    EXPECT_EQ(n, 5);
    EXPECT_EQ(type, '=');
    EXPECT_TRUE(ipx_sameaddress(nullptr, &from, &a->local));
    type = '=';
    // The request is for '=', but a broadcast of type 'b' is another type and comes from anyone.
    EXPECT_EQ(WINRecv(a, &from, &type, buffer, sizeof buffer), 3);
    EXPECT_EQ(type, 'b');
    // Both send queues must run dry on their own before the records are closed.
    EXPECT_TRUE(waitfor([&] { return IpxTransport.sendidle(a) && IpxTransport.sendidle(b); }));
    wsockclosesocket(a);
    wsockclosesocket(b);
}

TEST_F(IpxTest, AdvertiseAnswersQueriesAndSearchReachesTheHost) {
    ipxstation(2);
    WsockRecord *host = ipxopensocket(0, &ServiceA, countarrival);
    ipxstation(4);
    int32_t listener = plat_udpsocket();   // a station that hears the broadcasts
    ASSERT_TRUE(plat_sockbind(listener, 0x7F000004, IpxSapPort.load()));
    ipxstation(2);
    ASSERT_EQ(ipx_advertise(host, "KXGAME:test"), 1);
    // This also returns 1, but the name heard below is still the first one.
    EXPECT_EQ(ipx_advertise(host, "other"), 1);   // one advertiser at a time
    uint8_t got[300];
    uint32_t ip;
    uint16_t port;
    int32_t valid;
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(plat_recvfrom(listener, -1, got, sizeof got, &ip, &port, &valid, 2000), SAP_RESPONSEBYTES);
    // The first response must go out promptly on advertising, not after a long interval.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(got + 4)), "KXGAME:test");
    EXPECT_EQ(got[65], 1);
    // Offset 52 is where the address starts, and it must name the host's data port, not the SAP
    // port.
    EXPECT_EQ(ipx_addressport(reinterpret_cast<NetAddress *>(got + 52)), host->port);

    ipxstation(3);
    WsockRecord *joiner = ipxopensocket(0, &ServiceB, countarrival);
    Arrived.store(0);
    // One call sets off the whole exchange: the joiner broadcasts a query, the host answers with
    // its name and address, and the joiner sends a search request to that address. Only that
    // request reaches the host's received queue.
    ASSERT_EQ(ipx_beginsearch(joiner, "KXGAME:test", 0), 1);
    ASSERT_TRUE(waitfor([&] { return qlength(&host->received) == 1; }));
    char buffer[64];
    NetAddress from = host->local;
    uint8_t type = '=';
    int32_t n = WINRecv(host, &from, &type, buffer, sizeof buffer);
    EXPECT_EQ(type, IPX_SEARCHREQUEST);
    // Eleven characters and the closing zero make 12 bytes.
    EXPECT_EQ(std::string(buffer, size_t(n)), std::string("KXGAME:test", 12));
    EXPECT_TRUE(ipx_sameaddress(nullptr, &from, &joiner->local));
    EXPECT_EQ(qlength(&joiner->received), 0u);   // the response never reached the data path

    ipx_stopadvertising(host, nullptr);
    // Past the query the listener heard too, to the last response.
    int32_t last = 0;
    // Two seconds without a datagram also end the loop, so a missing final response fails the
    // checks below instead of hanging the test.
    do
        last = plat_recvfrom(listener, -1, got, sizeof got, &ip, &port, &valid, 2000);
    while (last > 0 && !(last == SAP_RESPONSEBYTES && got[65] == 16));
    EXPECT_EQ(last, SAP_RESPONSEBYTES);
    EXPECT_EQ(got[65], 16);   // the last one says it is going down
    plat_closesocket(listener);
    ipx_endsearch(joiner);
    wsockclosesocket(joiner);
    wsockclosesocket(host);
}

}  // namespace
