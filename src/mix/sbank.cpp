// Bank images: validation, handles, patch resolution, removal, the tag
// syntax shared with stream headers, and the platform start of one sample.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "drivers/sounddriver.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "mix/soundplay.h"

// Validates sound bank images, keeps them in a table of handles, and turns one sample description
// into a mixer start. SNDbankadd has validbank check the image before a handle is taken, and the
// later walks by handle rely on those checks. Patch headers and sample descriptions are tag lists,
// so adding, removing and reading formats all go through iSNDnexttag. Adding marks patches as
// resolved inside the header bytes and removal clears the marks, so the memory must be writable.
// Sample data is played straight from the image, which has to outlive its handle.
SndBank SndBanks[SND_BANKS]{};

namespace {

// Callers return an error or carry on after this call, so none of them counts on the exit call
// ending the program.
void report(const char *function, const char *format, int32_t value = 0) {
    seterrorsite("mix\\sbank", function, __LINE__);
    MAIN_FatalExit(format, value);
}

// Bits of a patch header's fourth byte. PATCH_LONG moves the start of the tag list from byte 4 to
// byte 8; PATCH_RESOLVED is set in memory by resolvepatch and refused by validbank.
enum : uint8_t { PATCH_RESOLVED = 1, PATCH_LONG = 2 };

// Where a patch header's tag list starts.
const uint8_t *taglist(const uint8_t *h) { return h + ((h[3] & PATCH_LONG) ? 8 : 4); }

// Walks a tag list to its end within the bytes; false when it runs off them.
bool listends(const uint8_t *p, const uint8_t *end) {
    SndTag t;
    while (p < end) {
        const uint8_t *before = p;
        if (iSNDnexttag(&p, end, &t) == 0xFF)
            return *before == 0xFF;
    }
    // Reached when the bytes run out with no end mark, for instance when the last value stops
    // exactly at the end.
    return false;
}

// Bytes a sample's frames take, 0 when not known from its count.
uint64_t samplebytes(const SndSample &s) {
    // Counted in 64 bits because a 32-bit count times channels and sample width can pass 32 bits.
    uint64_t frames = s.count < 0 ? 0 : uint64_t(s.count);
    if (s.compression == MIX_PCM)
        return frames * uint64_t(s.channels) * uint64_t(s.bits / 8);
    // Rounds up to whole blocks: 29 mono frames take 2 blocks, 30 bytes, and the same count in
    // stereo takes 60.
    if (s.compression == MIX_XA)
        return (frames + XA_FRAMES - 1) / XA_FRAMES * (s.channels == 2 ? XA_STEREOBLOCK : XA_MONOBLOCK);
    // For other compressions validsamples can then only check that the data offset lies within the
    // file.
    return 0;
}

// One buffer for the latest refusal. SNDbankadd empties it before its checks, and SNDbankfault
// hands out this same memory, so the text changes with the next add.
char Fault[160] = "";

// Returns false in every case, so a check can record its reason and fail in one statement. The
// attribute lets the compiler check the arguments against the format.
bool refuse(const char *format, ...) __attribute__((format(printf, 1, 2)));
bool refuse(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(Fault, sizeof Fault, format, args);
    va_end(args);
    return false;
}

// The sample descriptions of one patch: their data inside the image, the
// tables their tags point at inside the header bytes, and a format and a
// play method that the platform plays.
bool validsamples(const uint8_t *image, uint32_t size, uint32_t headersize, const uint8_t *p, const uint8_t *hend,
                  uint32_t patch) {
    SndTag t;
    while (iSNDnexttag(&p, hend, &t) != 0xFF) {
        if (t.tag == 0xFD) {
            SndSample s;
            // Reads from a copy of the position, so the outer loop walks the sample's own tags
            // again; they match neither branch and pass by.
            iSNDreadsample(p, hend, &s);
            if (s.bits != 8 && s.bits != 16)
                return refuse("patch %u has a sample of %d bits (8 or 16 play)", patch, s.bits);
            if (s.channels < 1 || s.channels > 2)
                return refuse("patch %u has a sample of %d channels", patch, s.channels);
            // The order matters: the offset is compared with the size first, so the subtraction
            // cannot wrap. In a 1000-byte file with data at 900, 50 frames of 16-bit mono just fit
            // and 51 are refused.
            if (s.count < 0 || s.dataoffset > size || samplebytes(s) > size - s.dataoffset)
                return refuse("patch %u has a sample whose data lies outside the file", patch);
            if (s.method < SND_MIXPAN || s.method > SND_HW3D)
                return refuse("patch %u has a sample of play method %d (0 to 3 play)", patch, s.method);
            if (s.method == SND_MIXSURROUND && s.channels != 1)
                return refuse("patch %u has a stereo sample for surround play, which takes mono only", patch);
            // resolvepatch writes four bytes through this pointer without testing it, so a missing
            // one has to be refused here.
            if (s.method == SND_MIXNO3D && !s.handlebytes)
                return refuse("patch %u has a sample for 3D play without room for its buffer", patch);
        } else if (t.tag == 0x12 || t.tag == 0x15 || t.tag == 0x17 || t.tag == 0x19 || t.tag == 0x1d ||
                   t.tag == 0x20) {
            // The value is a signed distance from its own first byte, not from the start of the
            // image: a value of -20 stored at byte 100 points at byte 80.
            int64_t where = (t.at - image) + int64_t(t.value);
            if (where < 0 || where > int64_t(headersize))
                return refuse("patch %u has a table (tag 0x%02x) outside the header", patch, t.tag);
        }
    }
    return true;
}

// Everything a bank's use relies on, checked before anything is recorded:
// false with the fault in Fault.
bool validbank(const uint8_t *image, uint32_t size, uint32_t *entries, uint16_t *count, uint32_t *headersize) {
    // Each size test comes before the reads it covers: 4 bytes for the mark, then 12 for the
    // version, count and header size.
    if (size < 4 || get_le32(image) != SND_BANKMAGIC)
        return refuse("it is not a sound bank (no \"BNKl\" mark)");
    if (size < 12)
        return refuse("its header is cut short (%u bytes)", size);
    int32_t version = image[4];
    if (version != 2 && version != 4)
        return refuse("its version %d is not one this game reads (2 or 4)", version);
    *count = uint16_t(get_le16(image + 6));
    *headersize = get_le32(image + 8);
    *entries = version == 4 ? 20 : 12;
    if (*headersize > size)
        return refuse("its header of %u bytes runs past the file's %u", *headersize, size);
    // Version 4 with 10 patches needs 20 + 40 = 60 header bytes. This makes every entry read in
    // the loop below fall inside the header.
    if (uint64_t(*entries) + uint64_t(*count) * 4 > *headersize)
        return refuse("its %u patch entries do not fit in its header of %u bytes", *count, *headersize);
    const uint8_t *hend = image + *headersize;
    for (uint32_t i = 0; i < *count; ++i) {
        // An entry holds the distance from itself to its patch header. In version 2, patch 3 has
        // its entry at 12 + 12 = 24, so an offset of 100 means byte 124. Zero is an empty patch.
        uint32_t at = *entries + 4 * i, offset = get_le32(image + at);
        if (!offset)
            continue;
        // Added in 64 bits so that a huge offset cannot wrap round to a small position and pass
        // the test.
        uint64_t h = uint64_t(at) + offset;
        if (h + 4 > *headersize)
            return refuse("patch %u lies outside the header", i);
        const uint8_t *ph = image + h;
        if ((ph[3] & PATCH_LONG) && h + 8 > *headersize)
            return refuse("patch %u lies outside the header", i);
        if (ph[0] != 'P' || ph[1] != 'T')
            return refuse("patch %u is not marked \"PT\"", i);
        if (ph[2] != 0)
            return refuse("patch %u is made for another platform (%u)", i, ph[2]);
        // resolvepatch sets this mark and cSNDbankremove clears it, so a header still carrying it
        // has not been through removal.
        if (ph[3] & PATCH_RESOLVED)
            return refuse("patch %u is marked as set up already", i);
        const uint8_t *p = taglist(ph);
        // Has to come before validsamples, whose loop takes a list that is cut off for one that
        // has ended.
        if (!listends(p, hend))
            return refuse("patch %u's tag list runs past the header", i);
        if (!validsamples(image, size, *headersize, p, hend, i))
            return false;
    }
    return true;
}

// Resolves each sample description of a patch for this platform; the
// bank's validation has checked its marks and methods.
int32_t resolvepatch(uint8_t *h, const uint8_t *end) {
    // Stays -1 for a patch without a sample description, which is then left unmarked.
    int32_t answer = -1;
    const uint8_t *p = taglist(h);
    SndTag t;
    while (iSNDnexttag(&p, end, &t) != 0xFF) {
        if (t.tag != 0xFD)
            continue;
        SndSample s;
        iSNDreadsample(p, end, &s);
        answer = 8;   // the data stays in the image; its address is made from 0x88 at play
        // This driver makes no 3D buffers, so the method stays 2 and the
        // mixer plays the sample.
        if (s.method == SND_MIXNO3D)
            put_be32(s.handlebytes, 0);
    }
    if (answer != -1)
        h[3] |= PATCH_RESOLVED;
    return answer;
}

// Takes a parameter it ignores so that it fits the library's bank hook. Each removal takes the
// lock for itself.
void removeall(int32_t) {
    for (int32_t b = 0; b < SND_BANKS; ++b)
        if (SndBanks[b].used)
            cSNDbankremove(b);
}

}  // namespace

int32_t SndFxBusLevel = 0;

// Reads one tag and moves *pp past it. A tag is a number byte, a length byte and a big-endian
// value; 0xFD and 0xFE stand alone, and 0xFC bytes in front are skipped. The answer 0xFF means the
// end mark or bytes that ran out, and *t then holds tag 0xFF and value 0.
int32_t iSNDnexttag(const uint8_t **pp, const uint8_t *end, SndTag *t) {
    const uint8_t *p = *pp;
    while (p < end && *p == 0xFC)
        ++p;
    *t = SndTag{0xFF, 0, nullptr, 0};
    if (p >= end || *p == 0xFF) {
        *pp = p < end ? p + 1 : end;
        return 0xFF;
    }
    int32_t tag = *p++;
    if (tag == 0xFD || tag == 0xFE) {
        *pp = p;
        t->tag = tag;
        return tag;
    }
    if (p >= end) {
        *pp = end;
        return 0xFF;
    }
    uint32_t len = *p++;
    // A length byte of 0xFF is an escape: the real length follows in four bytes.
    if (len == 0xFF) {
        if (end - p < 4) {
            *pp = end;
            return 0xFF;
        }
        len = get_be32(p);
        p += 4;
    }
    // Compares the length with the bytes left instead of forming p + len, which could point far
    // outside the buffer.
    if (uint64_t(end - p) < len) {   // a value past the bytes ends the list
        *pp = end;
        return 0xFF;
    }
    t->tag = tag;
    t->at = p;
    t->length = len;
    // Short values are sign-extended from their top bit. The two bytes AC 44 give -21436, so a
    // rate of 44100 has to be stored in three bytes, 00 AC 44. Values of no bytes or more than
    // four leave value at 0 and are reached through at and length.
    if (len >= 1 && len <= 3) {
        uint32_t v = 0;
        for (uint32_t i = 0; i < len; ++i)
            v = v << 8 | p[i];
        int32_t shift = int32_t(32 - 8 * len);
        t->value = int32_t(v << shift) >> shift;
    } else if (len == 4) {
        t->value = int32_t(get_be32(p));
    }
    *pp = p + len;
    return tag;
}

// Collects the tags after a 0xFD mark; fields without a tag keep their defaults. The caller's
// position does not move, because p is passed by value.
void iSNDreadsample(const uint8_t *p, const uint8_t *end, SndSample *s) {
    *s = SndSample{16, 1, 0, 22050, 0, -1, -1, 0, 0, 0, nullptr, nullptr};
    SndTag t;
    for (;;) {
        const uint8_t *before = p;
        int32_t tag = iSNDnexttag(&p, end, &t);
        // Any tag below 0x81 ends the description as well, so a sample's tags must stand together
        // right after its mark.
        if (tag == 0xFF || tag == 0xFD || tag == 0xFE || tag < 0x81)
            break;
        (void)before;
        switch (tag) {
        case 0x81: s->bits = t.value; break;
        case 0x82: s->channels = t.value; break;
        case 0x83: s->compression = t.value; break;
        case 0x84: s->rate = t.value; break;
        case 0x85: s->count = t.value; break;
        case 0x86: s->loopstart = t.value; break;
        case 0x87: s->loopend = t.value; break;
        case 0x88: s->dataoffset = uint32_t(t.value); break;
        case 0x91: s->quality = t.value; break;
        case 0x92:
            s->method = t.value;
            // The last byte of a big-endian value is its lowest, so a small method number can be
            // changed in the header by writing this byte alone.
            s->methodbyte = t.length ? const_cast<uint8_t *>(t.at + t.length - 1) : nullptr;
            break;
        // Kept only at exactly four bytes, since a 32-bit value is written there.
        case 0x93: s->handlebytes = t.length == 4 ? const_cast<uint8_t *>(t.at) : nullptr; break;
        }
    }
}

int32_t iSNDvalidbank(int32_t bank) {
    if (bank < 0 || bank >= SND_BANKS || !SndBanks[bank].used)
        return SND_INVALID;
    return 0;
}

// Answers null for a bad handle, a patch number out of range or an empty entry. Offsets are not
// checked again, as validbank has done so. It reads through b.header, which may be the caller's
// copy.
const uint8_t *iSNDpatchheader(int32_t bank, int32_t patch, uint32_t *left) {
    if (iSNDvalidbank(bank) < 0 || patch < 0 || patch >= SndBanks[bank].count)
        return nullptr;
    const SndBank &b = SndBanks[bank];
    uint32_t at = b.entries + 4 * uint32_t(patch), offset = get_le32(b.header + at);
    if (!offset)
        return nullptr;
    // The bytes from the patch header to the end of the bank header, which callers use as the
    // limit for walking its tags.
    if (left)
        *left = b.headersize - (at + offset);
    return b.header + at + offset;
}

const char *SNDbankfault() { return Fault; }

int32_t SNDbankadd(int8_t *bank, void *image, uint32_t size) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    uint8_t *im = static_cast<uint8_t *>(image);
    Fault[0] = 0;
    if (!im) {
        report("SNDbankadd", "SNDbankadd - INVALID BANK ID.\n");
        return SND_INVALID;
    }
    // The same image twice is the caller's mistake, not a fault of the file.
    for (const SndBank &b : SndBanks)
        if (b.used && b.header == im) {
            report("iSNDresolvetaggedpatch", "iSNDresolvetaggedpatch - PATCH IS ALREADY IN A RESOLVED STATE - DO "
                                             "NOT ADD TWICE WITHOUT REMOVING.\n");
            return SND_INVALID;
        }
    // A damaged file is refused with its fault; the game goes on without
    // its sounds.
    uint32_t entries, headersize;
    uint16_t count;
    // Runs before the lock is taken and before a handle is chosen, so a refused image leaves the
    // bank table as it was.
    if (!validbank(im, size, &entries, &count, &headersize))
        return SND_INVALID;
    // Held from the search for a free handle until the patches are resolved, so two adds cannot
    // take the same handle.
    SndLockHold hold;
    int32_t handle = -1;
    for (int32_t b = 0; b < SND_BANKS && handle < 0; ++b)
        if (!SndBanks[b].used)
            handle = b;
    if (handle < 0) {
        report("iSNDbankalloc", "iSNDbankalloc - COULDN'T ALLOCATE A BANK HANDLE.\n");
        return SND_NOSLOT;
    }
    if (bank)
        *bank = int8_t(handle);
    // Header and image start as the same address. SNDbankheadercopy later moves only the header.
    SndBanks[handle] = SndBank{im, headersize, im, size, count, entries, 1};
    SndLib.bankhook = removeall;
    // Stays 7 when the bank has no patch at all; any patch header makes it 8, because resolvepatch
    // answers 8 or -1.
    int32_t result = 7;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t left = 0;
        uint8_t *h = const_cast<uint8_t *>(iSNDpatchheader(handle, i, &left));
        if (h && resolvepatch(h, h + left) != 7)
            result = 8;
    }
    return result;
}

int32_t cSNDbankremove(int32_t bank) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    if (bank == -1) {
        removeall(-1);
        return 0;
    }
    if (iSNDvalidbank(bank) < 0)
        return SND_INVALID;
    SndLockHold hold;
    // Voices play from the image's memory, so those of this bank are stopped before the handle is
    // given up.
    for (int32_t v = 0; v < SND_VOICES; ++v)
        if (SndVoices[v].state != 0 && SndVoices[v].bank == bank && SndVoices[v].handle >= 0)
            SNDstop(SndVoices[v].handle);
    SndBank &b = SndBanks[bank];
    for (int32_t i = 0; i < b.count; ++i) {
        uint32_t left = 0;
        uint8_t *h = const_cast<uint8_t *>(iSNDpatchheader(bank, i, &left));
        if (!h)
            continue;
        if (h[0] != 'P' || h[1] != 'T') {
            report("iSNDbankremovepat", "iSNDbankremovepat - PATCH ID INCORRECT.\n");
            continue;
        }
        const uint8_t *p = taglist(h);
        SndTag t;
        while (iSNDnexttag(&p, h + left, &t) != 0xFF) {
            if (t.tag != 0xFD)
                continue;
            SndSample s;
            iSNDreadsample(p, h + left, &s);
            if (s.method == SND_HW3D && s.methodbyte)
                *s.methodbyte = SND_MIXNO3D;
        }
        // Without this, validbank would refuse the same header bytes on a later add.
        h[3] &= uint8_t(~PATCH_RESOLVED);
    }
    // Has to come last: iSNDpatchheader answers null once the handle is no longer marked used.
    b = SndBank{};
    return 0;
}

int32_t SNDbankheadersize(int32_t bank) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    if (iSNDvalidbank(bank) < 0) {
        report("SNDbankheadersize", "SNDbankheadersize - INVALID BANK HANDLE PASSED IN.\n");
        return SND_INVALID;
    }
    return int32_t(SndBanks[bank].headersize);
}

int32_t SNDbankheadercopy(void *memory, int32_t bank) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    // Also checks and reports a bad handle; its negative answer is passed on.
    int32_t size = SNDbankheadersize(bank);
    if (size < 0)
        return size;
    if (!memory) {
        report("SNDbankheadercopy", "SNDbankheadercopy - USER MEMORY WAS NULL.\n");
        return SND_INVALID;
    }
    // The entries are self-relative, so the copy's entries already point
    // into the copy; the sample data stays in the original image.
    SndLockHold hold;
    memcpy(memory, SndBanks[bank].header, size_t(size));
    // From here on, tag walks and marks use the copy, so this memory has to stay in place until
    // the bank is removed.
    SndBanks[bank].header = static_cast<uint8_t *>(memory);
    return 0;
}

// Works out left and right volumes from the play method, picks the mixer format and starts the
// voice on the given channel. The errors for method and format come after the channel record has
// been partly filled in.
int32_t iSNDplatformplay(const SndSample *s, const SndBank *bank, int32_t playtype, int32_t channel, int32_t pan,
                         int32_t volume, int32_t pitch, int32_t send, int32_t azimuth, int32_t, int32_t panmode) {
    if (channel < 0 || channel >= SND_VOICES)
        return SND_INVALID;
    SndChannel *c = &SndChannels[channel];
    c->panmode = uint8_t(panmode);
    c->azimuth = uint16_t(azimuth);
    int32_t count = s->count, loopstart = s->loopstart, loopend = s->loopend;
    // A refill stream has no fixed length or loop of its own, so the sample's count and loop
    // points are dropped.
    if (playtype == MIX_REFILL) {
        count = 0;
        loopstart = loopend = -1;
    } else {
        // Any negative loop point comes down to -1, the same value the refill case uses for no
        // loop.
        if (loopstart < -1)
            loopstart = -1;
        if (loopend < -1)
            loopend = -1;
    }
    c->rate = uint16_t(s->rate);
    c->bits = uint8_t(s->bits);
    c->channels = uint8_t(s->channels);
    c->compression = uint8_t(s->compression);
    c->samples = uint32_t(count < 0 ? 0 : count);
    int32_t method = s->method == SND_HW3D ? SND_MIXPAN : s->method;   // no driver buffers here
    int32_t l, r;
    SndVoices[channel].pan = uint8_t(pan);
    if (method == SND_MIXPAN || method == SND_MIXNO3D) {
        // A nonzero panmode places the sound by pan; zero places it by azimuth.
        if (panmode)
            iSNDpanlaw(pan, volume, &l, &r);
        else
            iSNDazimuthlaw(azimuth, volume, &l, &r);
    } else if (method == SND_MIXSURROUND) {
        if (s->channels != 1) {
            report("iSNDplatformplay", "iSNDplatformplay - DOLBY PRO-LOGIC SOUNDS MUST BE MONO.\n");
            return SND_BADMETHOD;
        }
        c->lastleft = c->lastright = 0;
        // Pan is recentred and scaled to take the place of the azimuth: 64 gives 0, 0 gives -16384
        // and 127 gives 16128.
        iSNDsurround(c, panmode ? (pan - 64) << 8 : azimuth, volume, &l, &r);
    } else {
        report("iSNDplatformplay", "iSNDplatformplay - UNSUPPORTED 3D PLAYBACK METHOD.\n");
        return SND_BADMETHOD;
    }
    int32_t format;
    if (s->bits == 16 && s->channels == 1)
        format = MIX_16MONO;
    else if (s->bits == 16 && s->channels == 2)
        format = MIX_16STEREO;
    else if (s->bits == 8 && s->channels == 1)
        format = MIX_8MONO;
    else if (s->bits == 8 && s->channels == 2)
        format = MIX_8STEREO;
    else {
        report("iSNDplatformplay", "iSNDplatformplay - UNSUPPORTED SAMPLE FORMAT.\n");
        return SND_BADMETHOD;
    }
    c->method = uint8_t(method);
    MixStartArgs a{};
    a.channel = channel;
    a.format = format;
    a.compression = s->compression;
    a.playtype = playtype;
    // Data offsets count from the image, never from a copied header.
    a.data = bank->image + s->dataoffset;
    // The bound is the rest of the file, not the sample's own length.
    a.databytes = bank->imagesize - s->dataoffset;
    a.frames = count;
    a.loopstart = loopstart;
    a.loopend = loopend;
    a.left = l;
    a.right = r;
    a.step = iSNDpitchstep(pitch, s->rate, iSNDoutputrate());
    a.quality = s->quality < 0 ? 0 : s->quality > 100 ? 100 : s->quality;
    a.send = send;
    iSNDmixstart(&a);
    // iSNDmixstart answers 0 even for a misuse, so the voice's active flag is what tells whether
    // it started.
    return MixVoices[channel].active ? 0 : SND_BADMETHOD;
}

// Reads a whole tag list into a stream format and its defaults. Later tags overwrite earlier ones,
// and count may be null.
int32_t iSNDpatchtohdr(const uint8_t *p, const uint8_t *end, SndStreamFormat *f, SndStreamDefaults *d,
                       int32_t *count) {
    *d = SndStreamDefaults{-1, 0, 0, 127, 64, 0, 0, 0};
    *f = SndStreamFormat{22050, 1, 0};
    int32_t bits = 16, compression = 0;
    if (count)
        *count = 0;
    SndTag t;
    while (iSNDnexttag(&p, end, &t) != 0xFF) {
        switch (t.tag) {
        case 0x81: bits = t.value; break;
        case 0x83: compression = t.value; break;
        case 0x91: d->quality = t.value; break;
        // Kept to two bits, the room the channel count has below the code in representation.
        case 0x82: f->channels = t.value & 3; break;
        case 0x84: f->rate = t.value; break;
        case 0x85:
            if (count)
                *count = t.value;
            break;
        case 0x13: d->sendscale = t.value; break;
        case 0x0a: d->bendrange = t.value; break;
        case 5: d->voicemask = t.value; break;
        case 6: d->priority = t.value; break;
        }
    }
    int32_t code;
    if (compression == 5)
        code = 0x18;
    else if (compression == 7)
        code = 0x0C;
    else if (compression == 9)
        code = 0x10;
    else if (compression != 0) {
        report("iSNDpatchtohdr", "iSNDpatchtohdr - UNKNOWN COMPRESSION TYPE.\n");
        return SND_BADREP;
    } else if (bits == 16)
        code = 0;
    else if (bits == 8)
        code = 8;
    else {
        report("iSNDpatchtohdr", "iSNDpatchtohdr - UNKNOWN BITS PER SAMPLE.\n");
        return SND_BADREP;
    }
    // Compression 7 in stereo gives 0x0C << 2 | 2 = 0x32; plain 16-bit mono gives 1.
    f->representation = uint16_t(code << 2 | (f->channels & 3));
    return 0;
}

int32_t iSNDplatformcalcdatarate(const SndStreamFormat *f) {
    int32_t code = f->representation >> 2;
    // Bytes per frame and channel, times 256: 512 is two bytes for 16-bit samples. Zero marks a
    // code with no known rate.
    int32_t factor = code == 0 ? 512 : code == 8 ? 256 : code == 0x0C ? 136 : code == 0x10 ? 51 : 0;
    if (!factor) {
        report("iSNDplatformcalcdatarate", "iSNDplatformcalcdatarate - UNRECOGNIZED SAMPLE REPRESENTATION %i.\n",
               code);
        return SND_BADREP;
    }
    // Bytes per second, rounded down: 22050 Hz 16-bit stereo gives 88200, and code 0x0C in mono
    // gives 11714. The product is taken in 64 bits so that it cannot overflow before the division.
    return int32_t(int64_t(f->rate) * f->channels * factor / 256);
}
