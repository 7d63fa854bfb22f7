// fuzz-deps: cmn
// The capture ring over any records: the first byte sizes the ring, then
// each record is a header byte (tag length in bits 0-5, word present in bit
// 6, attention in bit 7), the identifier, a signed data length, the word,
// and the tag and data bytes taken from what follows. The dump into memory
// must give one well-formed line per entry kept.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmn/bytes.h"
#include "cmn/capture.h"
#include "cmn/memory.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (!memisinitialised())
        initdefaultmem();
    if (size < 1)
        return 0;
    uint32_t capacity = 1 + data[0] % 16;
    if (!initcapture(capacity, 0))
        abort();
    size_t at = 1;
    uint32_t records = 0;
    while (at + 7 <= size) {
        uint8_t header = data[at];
        uint8_t identifier = data[at + 1];
        int32_t length = int8_t(data[at + 2]);
        uint32_t word = get_le32(data + at + 3);
        at += 7;
        size_t taglength = header & 0x3F;
        if (taglength > size - at)
            taglength = size - at;
        char tag[64];
        memcpy(tag, data + at, taglength);
        tag[taglength] = 0;
        at += taglength;
        // The data pointer covers only the bytes that are there; a length
        // claiming more is cut to them, as a trace point's caller would.
        size_t available = size - at;
        if (length > 0 && size_t(length) > available)
            length = int32_t(available);
        capturedata(taglength ? tag : nullptr, header & 0x40 ? &word : nullptr, data + at, length, header & 0x80,
                    identifier);
        at += length > 0 ? size_t(length) : 0;
        records += 1;
    }
    char *text = nullptr;
    size_t textsize = 0;
    FILE *file = open_memstream(&text, &textsize);
    if (capturedumpfile(file) != 1)
        abort();
    fclose(file);
    uint32_t lines = 0;
    for (size_t i = 0; i < textsize; ++i) {
        uint8_t ch = uint8_t(text[i]);
        if (ch == '\n')
            lines += 1;
        else if (ch < 0x20 || ch > 0x7F)
            abort();   // every byte shown is printable
    }
    uint32_t kept = records < capacity ? records : capacity;
    if (lines != kept || (textsize && text[textsize - 1] != '\n'))
        abort();
    free(text);
    return 0;
}
