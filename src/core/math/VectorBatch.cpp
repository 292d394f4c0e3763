// The plain batch routines, the probe, and the choice of the form of the SSE routines.
#include <vor/core/exceptions/Checks.h>
#include <vor/core/math/VectorBatch.h>

#include "core/math/FormInUse.h"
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

namespace {

struct Form {
    const char* name;
    const detail::BatchKernels* kernels; ///< null: the form is not built for this processor
};

/// Indexed by VectorBatchForm. CMake builds the forms of one processor: VOR_FORMS_X86 or
/// VOR_FORMS_ARM, or neither (VOR_SIMD off, other processors); the portable one always.
constexpr Form kForms[] = {
#ifdef VOR_FORMS_X86
    {"SSE", &detail::sse::kKernels},
    {"AVX2", &detail::avx2::kKernels},
#else
    {"SSE", nullptr},
    {"AVX2", nullptr},
#endif
#ifdef VOR_FORMS_ARM
    {"NEON", &detail::neon::kKernels},
#else
    {"NEON", nullptr},
#endif
    {"portable", &detail::portable::kKernels},
};
constexpr int kFormCount = sizeof kForms / sizeof kForms[0];

/// The form a build can always run: its processor's baseline, else the portable one. Only AVX2
/// needs asking the processor.
#if defined(VOR_FORMS_X86)
constexpr VectorBatchForm kBaseline = VectorBatchForm::SSE;
#elif defined(VOR_FORMS_ARM)
constexpr VectorBatchForm kBaseline = VectorBatchForm::NEON;
#else
constexpr VectorBatchForm kBaseline = VectorBatchForm::PORTABLE;
#endif

detail::FormInUse formInUse;

/// The form in use, chosen at the first call.
int formIndex() {
    return formInUse.get([] {
        return static_cast<int>(VOR_private::supportsVectorBatchForm(VectorBatchForm::AVX2)
                                    ? VectorBatchForm::AVX2
                                    : kBaseline);
    });
}

const detail::BatchKernels& kernels() {
    return *kForms[formIndex()].kernels;
}

} // namespace

void NormalizeSSE(float4* first, const float4* last) {
    kernels().normalize(first, last);
}

void NormalizeFastSSE(float4* first, const float4* last) {
    kernels().normalizeFast(first, last);
}

void HomogenizeSSE(float4* first, const float4* last) {
    kernels().homogenize(first, last);
}

void TransformSSE(const float4x4& m, float4* first, const float4* last) {
    kernels().transform(m.begin(), first, last);
}

VectorBatchForm vectorBatchForm() {
    return static_cast<VectorBatchForm>(formIndex());
}

const char* vectorBatchFormName(VectorBatchForm form) {
    const int index = static_cast<int>(form);
    return index >= 0 && index < kFormCount ? kForms[index].name : "unknown";
}

} // namespace VOR

namespace VOR_private {

bool supportsVectorBatchForm(VOR::VectorBatchForm form) {
    const int index = static_cast<int>(form);
    if (index < 0 || index >= VOR::kFormCount || VOR::kForms[index].kernels == nullptr) {
        return false;
    }
    return form != VOR::VectorBatchForm::AVX2 || VOR::platform::processorFeatures().avx2;
}

void useVectorBatchForm(VOR::VectorBatchForm form) {
    VOR_CHECK_PARAMETER(supportsVectorBatchForm(form));
    VOR::formInUse.force(static_cast<int>(form));
}

} // namespace VOR_private
