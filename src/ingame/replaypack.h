// The replay's frame codec: the byte-wise difference of two frame snapshots
// as a stream of nibbles (high half of a byte first) built of zero runs,
// runs of small signed values one nibble each and runs of any bytes two
// nibbles each. The stream format is stored (the replay ring and saved
// replays keep it), so packing must come out byte for byte the same. The
// codec keeps no state between calls.
#pragma once
#include <cstdint>

// The most bytes count input bytes can pack into (never reached: every
// byte costs at most three nibbles).
constexpr int32_t REPLAYPACK_Bound(int32_t count) { return count <= 0 ? 0 : (3 * count + 1) / 2 + 1; }

// Codes count bytes of src at *pos and advances *pos past the stream; *bytes
// is its length including the completing half byte. With write 0 nothing is
// stored (a size measurement): *pos still advances and *bytes is set, so pos
// may then point at a scratch pointer that is never read. count 0 or less:
// nothing happens and *bytes is not written. The caller gives at least
// REPLAYPACK_Bound(count) bytes of room.
void REPLAYPACK_Pack(const uint8_t *src, int32_t count, uint8_t **pos, int32_t *bytes, int32_t write);

// Produces count bytes into dst from the stream at *stream, reading no byte
// at or after end. On return *stream points at the byte holding the next
// unread nibble. Answers the bytes produced: count for a sound stream; a
// stream that ends early leaves the rest of dst zero and answers less, and a
// run passing count is cut at count. count 0 or less: nothing, answers 0.
int32_t REPLAYPACK_Unpack(const uint8_t **stream, const uint8_t *end, uint8_t *dst, int32_t count);
