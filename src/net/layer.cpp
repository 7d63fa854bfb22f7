// The filter chain between the caller and the connection type, and the two
// entries that pass through it.
#include <cstring>

#include "cmn/memory.h"
#include "net/connect.h"

struct ConnFilter {
    QueueLink link;
    ConnFilterHook send;
    ConnFilterHook receive;
    uintptr_t user;
};

// The "LAYER" block: the filters, newest at the head (index 0, nearest the
// device), and the index of the filter working last.
struct ConnLayer {
    Queue filters;
    int32_t current;
};

// One send or receive on its way through the chain. Each pass has its own
// index, so a send on the main thread and a receive on the timer thread
// never move each other's place in the chain.
struct ConnPass {
    ConnLayer *layer;
    int32_t index;
    int32_t filters;
    int32_t capacity;
};

namespace {

int32_t nullhookdown(NetConnection *connection, uintptr_t, int32_t count, ConnPiece *pieces, ConnPass *pass) {
    return CONN_passdown(connection, count, pieces, pass);
}

int32_t nullhookup(NetConnection *connection, uintptr_t, int32_t count, ConnPiece *pieces, ConnPass *pass) {
    return CONN_passup(connection, count, pieces, pass);
}

bool piecesfit(int32_t count, const ConnPass *pass) { return pass && count >= 0 && count <= pass->capacity; }

// Below the newest filter: one piece goes as it is; several are gathered
// into one buffer, its length rounded up to 4 with zero bytes, their flags
// ORed.
int32_t sendtotype(NetConnection *connection, int32_t count, const ConnPiece *pieces) {
    if (count < 1 || !connection->type || !connection->type->send)
        return 0;
    if (count == 1) {
        if (pieces[0].length > CONN_LENGTHMASK || (pieces[0].length && !pieces[0].data))
            return 0;
        return connection->type->send(connection, pieces[0].data,
                                      (pieces[0].flags & ~CONN_LENGTHMASK) | pieces[0].length);
    }
    uint64_t total = 0;
    uint32_t flags = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (pieces[i].length && !pieces[i].data)
            return 0;
        total += pieces[i].length;
        flags |= pieces[i].flags & ~CONN_LENGTHMASK;
    }
    total = (total + 3) & ~uint64_t(3);
    if (total > CONN_LENGTHMASK)
        return 0;
    auto *buffer = static_cast<uint8_t *>(reservememadr("PKTBUF", int32_t(total ? total : 4), 0));
    if (!buffer)
        return 0;
    uint32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (pieces[i].length)
            std::memcpy(buffer + at, pieces[i].data, pieces[i].length);
        at += pieces[i].length;
    }
    std::memset(buffer + at, 0, size_t(total - at));
    int32_t result = connection->type->send(connection, buffer, flags | uint32_t(total));
    purgememadr(buffer);
    return result;
}

ConnFilter *filterat(ConnLayer *layer, int32_t index) {
    return static_cast<ConnFilter *>(qfindindex(&layer->filters, uint32_t(index)));
}

}  // namespace

int32_t CONN_initfilter(NetConnection *connection) {
    if (!connection)
        return 0;
    if (connection->layer)
        return 1;
    auto *layer = static_cast<ConnLayer *>(reservememadr("LAYER", sizeof(ConnLayer), 0));
    if (!layer)
        return 0;
    std::memset(layer, 0, sizeof *layer);
    qinit(&layer->filters, nullptr, 0);
    layer->current = -1;
    connection->layer = layer;
    return 1;
}

int32_t CONN_installfilter(NetConnection *connection, ConnFilterHook send, ConnFilterHook receive, uintptr_t user) {
    if (!CONN_initfilter(connection))
        return 0;
    if (int32_t(qlength(&connection->layer->filters)) >= CONN_MAXFILTERS)
        return 0;
    auto *filter = static_cast<ConnFilter *>(reservememadr("LAYER", sizeof(ConnFilter), 0));
    if (!filter)
        return 0;
    *filter = {{nullptr}, send ? send : nullhookdown, receive ? receive : nullhookup, user};
    qpush(&connection->layer->filters, filter);
    return 1;
}

void CONN_freefilters(NetConnection *connection) {
    ConnLayer *layer = connection ? connection->layer : nullptr;
    if (!layer)
        return;
    connection->layer = nullptr;
    while (void *filter = qpop(&layer->filters))
        purgememadr(filter);
    qfree(&layer->filters);
    purgememadr(layer);
}

int32_t CONN_send(NetConnection *connection, const void *data, uint32_t lengthflags) {
    if (!connection || connection->inactivity == 0 || !connection->type || !connection->type->send)
        return 0;
    ConnLayer *layer = connection->layer;
    int32_t filters = layer ? int32_t(qlength(&layer->filters)) : 0;
    if (filters == 0)
        return connection->type->send(connection, data, lengthflags);
    ConnPiece pieces[CONN_MAXFILTERS + 1] = {};
    pieces[0] = {lengthflags & ~CONN_LENGTHMASK, lengthflags & CONN_LENGTHMASK, data};
    ConnPass pass = {layer, filters, filters, filters + 1};
    return CONN_passdown(connection, 1, pieces, &pass);
}

int32_t CONN_receive(NetConnection *connection, const void *data, uint32_t length) {
    if (!connection || !connection->receive)
        return 0;
    ConnLayer *layer = connection->layer;
    int32_t filters = layer ? int32_t(qlength(&layer->filters)) : 0;
    if (filters == 0)
        return connection->receive(connection, data, length);
    ConnPiece pieces[CONN_MAXFILTERS + 1] = {};
    pieces[0] = {0, length, data};
    ConnPass pass = {layer, -1, filters, filters + 1};
    return CONN_passup(connection, 1, pieces, &pass);
}

int32_t CONN_passdown(NetConnection *connection, int32_t count, ConnPiece *pieces, ConnPass *pass) {
    if (!connection || !piecesfit(count, pass))
        return 0;
    int32_t index = pass->index - 1;
    if (index < 0)
        return sendtotype(connection, count, pieces);
    ConnFilter *filter = filterat(pass->layer, index);
    if (!filter)
        return 0;   // the chain changed under the pass
    pass->index = index;
    pass->layer->current = index;
    return filter->send(connection, filter->user, count, pieces, pass);
}

int32_t CONN_passup(NetConnection *connection, int32_t count, ConnPiece *pieces, ConnPass *pass) {
    if (!connection || !piecesfit(count, pass))
        return 0;
    int32_t index = pass->index + 1;
    if (index >= pass->filters) {
        // Only the first piece reaches the caller.
        if (count < 1 || !connection->receive)
            return 0;
        return connection->receive(connection, pieces[0].data, pieces[0].length);
    }
    ConnFilter *filter = filterat(pass->layer, index);
    if (!filter)
        return 0;
    pass->index = index;
    pass->layer->current = index;
    return filter->receive(connection, filter->user, count, pieces, pass);
}

int32_t CONN_passcapacity(const ConnPass *pass) { return pass ? pass->capacity : 0; }
