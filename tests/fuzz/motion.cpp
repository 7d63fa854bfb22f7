// fuzz-deps: scene motion datatool
// The motion file checks and readers on any bytes. The first byte picks the
// file: 0 a slot bank, 1 the head-morph file, 2 the main file as patches to
// the generated one (so inputs reach past its fixed header), 3 one key
// stream. Whatever a check accepts is read whole: totals, every key, the
// events; an accepted main file also has its texture coordinates scaled and
// each kind of figure at each detail set skinned and emitted.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cmn/bytes.h"
#include "datatool.h"
#include "fuzz.h"
#include "cmn/memory.h"
#include "motion/banks.h"
#include "motion/modelfile.h"
#include "motion/motionfile.h"
#include "scene/figures.h"
#include "scene/scene.h"

namespace {

void readall(const uint8_t *image, const MotionLayout &l) {
    int16_t values[MOTION_KEYVALUES];
    for (uint32_t i = 0; i < l.count; ++i) {
        MOTION_FrameTotal(image, l, i);
        MOTION_EventOffset(image, l, i);
        const uint8_t *r = MOTION_Record(image, l, i);
        for (uint32_t k = 0; k < get_le16(r + SEQ_KEYS); ++k) MOTION_DecodeKey(image, l, i, k, values);
    }
}

int32_t Polys;
int32_t settexture(DynTexture *) { return 1; }
void poly(const MeshVertex *, const uint8_t *) { ++Polys; }

void drawfigures(std::vector<uint8_t> &image) {
    if (!memisinitialised()) initdefaultmem();
    MOTION_ScaleTexCoords(image.data(), nullptr);
    MotionBanks[0].image = image.data();
    SCENE_AllocModelBuffers();
    const ModelSubmitTable saved = ModelSubmit;
    ModelSubmit = {settexture, poly, poly};
    AnimJointBuild build = {};
    build.joints = MOTION_MAXJOINTS;
    for (AnimJointMatrix &m : build.matrix) m = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 400}};
    for (AnimJointMatrix &m : build.rotation) m = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
    SceneFlags.vertexcolour = 1;
    for (int32_t kind = 0; kind < DETAIL_KINDS; ++kind)
        for (const DetailSet &set : DetailSets[kind]) {
            MODEL_ClearInUse();
            ModelInstance *m = MODEL_AllocInstance(set.parts, set.count, nullptr, 0, 0);
            if (!m) continue;
            MODEL_TransformInstance(m, build, 0, -1, 1);
            MODEL_DrawInstance(m);
        }
    ModelSubmit = saved;
    SCENE_FreeModelBuffers();
    MotionBanks[0].image = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t *body = data + 1;
    uint32_t n = uint32_t(size - 1);
    MotionLayout l;
    char why[120];
    switch (data[0] % 4) {
    case 0: {
        std::vector<uint8_t> image(body, body + n);
        if (MOTION_CheckSlot(image.data(), n, 63, 20, &l, why, sizeof why)) readall(image.data(), l);
        break;
    }
    case 1:
        MOTION_CheckMorph(body, n, why, sizeof why);
        break;
    case 2: {
        static const ToolBytes base = GEN_MainMotion({});
        std::vector<uint8_t> image(base);
        // Patches: u32 offset, u8 length, that many bytes.
        for (uint32_t at = 0; at + 5 <= n;) {
            uint32_t offset = get_le32(body + at) % uint32_t(image.size()), length = body[at + 4];
            at += 5;
            for (uint32_t i = 0; i < length && at < n && offset + i < image.size(); ++i) image[offset + i] = body[at++];
        }
        if (MOTION_CheckMain(image.data(), uint32_t(image.size()), &l, why, sizeof why)) {
            readall(image.data(), l);
            drawfigures(image);
        }
        break;
    }
    default: {
        int16_t out[MOTION_KEYVALUES];
        ANIM_DecodeKeys(out, n ? body[0] % MOTION_KEYVALUES + 1 : 1, body + (n ? 1 : 0), body + n);
        break;
    }
    }
    return 0;
}
