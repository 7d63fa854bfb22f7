// The capture log's switch for debugging: $VELMORA_NETCAPTURE, or the
// registry store's setting "NetCapture", as "level[,entries]" raises both
// capture levels to level (1..5), makes a ring of entries (256 unless
// given, at most 65,536) and dumps it at exit to "netcap.txt" in the
// per-user folder. Nothing else raises the levels. The connection layer's
// start reads it once.
#pragma once
#include <cstdint>

// 1 when the setting was there and valid and the ring exists.
int32_t netcapturesetup();
// Writes the ring now (the exit does the same); 1 when written.
int32_t netcapturedump();
// The setting's text parsed: 1 with level and entries set, 0 when it is
// malformed or out of range.
int32_t netcaptureparse(const char *text, int32_t *level, uint32_t *entries);
