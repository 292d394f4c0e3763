// The plain batch routines and the probe; the SSE forms are in the processor's folder.
#include <vor/core/math/VectorBatch.h>

#include "core/math/VectorBatchForms.h"
#include "core/platform/Platform.h"

namespace VOR {

void Normalize(float4* first, const float4* last) {
    for (; first != last; ++first) {
        normalize(*first);
    }
}

void Homogenize(float4* first, const float4* last) {
    for (; first != last; ++first) {
        float4& v = *first;
        const float w = v[3];
        if (w > detail::kBatchThreshold) {
            v[0] = v[0] / w;
            v[1] = v[1] / w;
            v[2] = v[2] / w;
            v[3] = 1.0f;
        }
    }
}

void Transform(const float4x4& m, float4* first, const float4* last) {
    for (; first != last; ++first) {
        *first = m * *first;
    }
}

bool SupportsSSE() {
    return platform::supportsSse2();
}

} // namespace VOR
