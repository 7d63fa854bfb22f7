// A test wire for the packet connections: two PacketDevice ends in one
// process, carrying a byte stream or datagrams through a seeded channel
// that loses, duplicates, reorders (datagrams), corrupts, inserts garbage,
// delays by ticks of TimerTicks, runs out of write space or is cut. Each
// direction's log holds what its writer wrote, before any fault. Every
// random draw happens in a write, so in step mode a run repeats byte for
// byte.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "cmn/ticks.h"
#include "net/connect.h"
#include "net/packetdevice.h"

struct LossyFaults {
    uint32_t seed = 1;
    uint32_t loss = 0;        // in 65,536ths per write: the frame is gone
    uint32_t duplicate = 0;   // per write: it arrives twice
    uint32_t reorder = 0;     // per datagram: it is held back 1..4 ticks more
    uint32_t corrupt = 0;     // per byte: one bit flipped
    uint32_t garbage = 0;     // per write: a burst of 1..16 random bytes goes ahead of it
    uint32_t delay = 0;       // ticks every write takes to arrive
};

struct LossyWire;
struct LossyArea {
    LossyWire *wire;
    int32_t side;
};

struct LossyWire {
    struct Unit {
        uint32_t due;
        std::vector<uint8_t> bytes;
    };
    bool datagram = false;
    std::mutex lock;
    LossyFaults faults[2];
    uint64_t rng[2] = {0, 0};
    std::vector<Unit> flight[2];              // written by side i, not arrived yet, in order of arrival
    std::deque<uint8_t> bytes[2];             // arrived at side 1 - i (stream)
    std::deque<std::vector<uint8_t>> grams[2];   // arrived at side 1 - i (datagrams)
    std::vector<uint8_t> log[2];              // what side i wrote
    std::vector<std::vector<uint8_t>> writes[2];   // the same, one entry per write
    int32_t spacelimit[2] = {-1, -1};         // -1: the capacity's room; else the write space side i sees
    int32_t capacity = 4096;                  // bytes on the way per direction
    bool cut = false;                         // the poll answers 0 and nothing moves
    bool refuseopen[2] = {false, false};
    int32_t opened[2] = {0, 0};
    int32_t closes[2] = {0, 0};
    ConnNotify notify[2] = {nullptr, nullptr};
    uint32_t lost[2] = {0, 0};

    explicit LossyWire(bool datagrams = false, LossyFaults a = {}, LossyFaults b = {}) : datagram(datagrams) {
        faults[0] = a;
        faults[1] = b;
        for (int s = 0; s < 2; ++s)
            rng[s] = 0x9E3779B97F4A7C15ull * (faults[s].seed + 1) + uint64_t(s);
    }

    // A connection's device area names its wire and its side.
    void attach(NetConnection *connection, int32_t side) {
        *CONN_devicearea<LossyArea>(connection) = {this, side};
    }
    const PacketDevice *device() const;

    uint32_t draw(int32_t side) {   // splitmix64
        uint64_t z = (rng[side] += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t((z ^ (z >> 31)) >> 32);
    }
    bool chance(int32_t side, uint32_t in65536) { return in65536 && (draw(side) & 0xFFFF) < in65536; }

    // Bytes that reach side `to` at once, as if its peer had sent them.
    void inject(int32_t to, const void *data, size_t length) {
        std::lock_guard<std::mutex> hold(lock);
        auto *b = static_cast<const uint8_t *>(data);
        if (datagram)
            grams[1 - to].emplace_back(b, b + length);
        else
            bytes[1 - to].insert(bytes[1 - to].end(), b, b + length);
    }

    // Moves what has arrived by now from the way into the reader's queue.
    void arrive(int32_t from) {
        uint32_t now = TimerTicks.load();
        auto &f = flight[from];
        size_t n = 0;
        while (n < f.size() && int32_t(now - f[n].due) >= 0) {
            if (datagram)
                grams[from].push_back(std::move(f[n].bytes));
            else
                bytes[from].insert(bytes[from].end(), f[n].bytes.begin(), f[n].bytes.end());
            ++n;
        }
        f.erase(f.begin(), f.begin() + long(n));
    }
    size_t onway(int32_t from) const {
        size_t n = datagram ? 0 : bytes[from].size();
        for (const auto &g : grams[from])
            n += g.size();
        for (const auto &u : flight[from])
            n += u.bytes.size();
        return n;
    }
    void enqueue(int32_t from, uint32_t due, std::vector<uint8_t> unit) {
        auto &f = flight[from];
        size_t at = f.size();
        while (at > 0 && int32_t(f[at - 1].due - due) > 0)
            --at;
        f.insert(f.begin() + long(at), Unit{due, std::move(unit)});
    }

    int32_t space(int32_t side) {
        if (cut)
            return 0;
        if (spacelimit[side] >= 0)
            return spacelimit[side];
        size_t way = onway(side);
        return way >= size_t(capacity) ? 0 : int32_t(size_t(capacity) - way);
    }

    int32_t write(int32_t side, const void *data, int32_t length) {
        std::lock_guard<std::mutex> hold(lock);
        if (length <= 0 || length > space(side))
            return 0;
        auto *b = static_cast<const uint8_t *>(data);
        log[side].insert(log[side].end(), b, b + length);
        writes[side].emplace_back(b, b + length);
        const LossyFaults &fault = faults[side];
        uint32_t due = TimerTicks.load() + fault.delay;
        if (fault.garbage && chance(side, fault.garbage)) {
            std::vector<uint8_t> burst(1 + draw(side) % 16);
            for (auto &g : burst)
                g = uint8_t(draw(side));
            enqueue(side, due, std::move(burst));
        }
        if (chance(side, fault.loss)) {
            ++lost[side];
            return length;
        }
        int32_t copies = chance(side, fault.duplicate) ? 2 : 1;
        for (int32_t c = 0; c < copies; ++c) {
            std::vector<uint8_t> unit(b, b + length);
            if (fault.corrupt)
                for (auto &x : unit)
                    if (chance(side, fault.corrupt))
                        x ^= uint8_t(1u << (draw(side) & 7));
            uint32_t when = due;
            if (datagram && chance(side, fault.reorder))
                when += 1 + draw(side) % 4;
            enqueue(side, when, std::move(unit));
        }
        return length;
    }

    int32_t readcount(int32_t side) {
        std::lock_guard<std::mutex> hold(lock);
        if (cut)
            return 0;
        arrive(1 - side);
        return datagram ? int32_t(grams[1 - side].size()) : int32_t(bytes[1 - side].size());
    }

    int32_t read(int32_t side, void *buffer, int32_t length) {
        std::lock_guard<std::mutex> hold(lock);
        if (cut || length <= 0)
            return 0;
        arrive(1 - side);
        auto *out = static_cast<uint8_t *>(buffer);
        if (datagram) {
            auto &g = grams[1 - side];
            if (g.empty())
                return 0;
            int32_t n = int32_t(g.front().size()) < length ? int32_t(g.front().size()) : length;
            memcpy(out, g.front().data(), size_t(n));
            g.pop_front();
            return n;
        }
        auto &q = bytes[1 - side];
        int32_t n = 0;
        while (n < length && !q.empty()) {
            out[n++] = q.front();
            q.pop_front();
        }
        return n;
    }

    // What a frame log looks like from the start: the writes of side, each
    // one frame.
    std::vector<uint8_t> lastwrite(int32_t side) {
        std::lock_guard<std::mutex> hold(lock);
        return writes[side].empty() ? std::vector<uint8_t>{} : writes[side].back();
    }
};

namespace lossywire {
inline LossyArea *area(NetConnection *c) { return CONN_devicearea<LossyArea>(c); }
inline int32_t open(NetConnection *c, ConnNotify notify) {
    LossyArea *a = area(c);
    std::lock_guard<std::mutex> hold(a->wire->lock);
    if (a->wire->refuseopen[a->side])
        return 0;
    a->wire->opened[a->side] = 1;
    a->wire->notify[a->side] = notify;
    return 1;
}
inline int32_t close(NetConnection *c) {
    LossyArea *a = area(c);
    std::lock_guard<std::mutex> hold(a->wire->lock);
    a->wire->opened[a->side] = 0;
    ++a->wire->closes[a->side];
    return 1;
}
// As the serial device's poll: bytes waiting call the notification.
inline int32_t poll(NetConnection *c) {
    LossyArea *a = area(c);
    ConnNotify notify;
    {
        std::lock_guard<std::mutex> hold(a->wire->lock);
        if (a->wire->cut)
            return 0;
        notify = a->wire->notify[a->side];
    }
    if (notify && a->wire->readcount(a->side) > 0)
        notify(c);
    return 1;
}
inline int32_t writespace(NetConnection *c) {
    LossyArea *a = area(c);
    std::lock_guard<std::mutex> hold(a->wire->lock);
    return a->wire->space(a->side);
}
inline int32_t readcount(NetConnection *c) { return area(c)->wire->readcount(area(c)->side); }
inline int32_t read(NetConnection *c, void *buffer, int32_t length) {
    return area(c)->wire->read(area(c)->side, buffer, length);
}
inline int32_t write(NetConnection *c, const void *data, int32_t length) {
    return area(c)->wire->write(area(c)->side, data, length);
}
inline const PacketDevice Stream = {open, close, poll, writespace, readcount, read, write, 0, 0, 0};
inline const PacketDevice Datagram = {open, close, poll, writespace, readcount, read, write, 0, 0, 1};
}  // namespace lossywire

inline const PacketDevice *LossyWire::device() const { return datagram ? &lossywire::Datagram : &lossywire::Stream; }
