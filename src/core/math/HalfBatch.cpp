#include <vor/core/exceptions/Checks.h>
#include <vor/core/math/HalfBatch.h>

#include "core/math/FormInUse.h"
#include "core/math/HalfBatchForms.h"
#include "core/platform/Platform.h"

#include <cstdint>

namespace VOR {

namespace detail {
namespace portable {

void convertToFloat(const std::uint16_t* in, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        half h;
        h.setBits(in[i]);
        out[i] = h;
    }
}

bool convertToHalf(const float* in, std::uint16_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = half(in[i]).bits();
    }
    return false;
}

} // namespace portable
} // namespace detail

namespace {

struct Form {
    const char* name;
    std::size_t block;             ///< the kernels convert multiples of this many values
    detail::ToFloatKernel toFloat; ///< null: the form is not built for this processor
    detail::ToHalfKernel toHalf;
};

/// Indexed by HalfBatchForm. CMake builds the forms of one processor: VOR_FORMS_X86 or
/// VOR_FORMS_ARM, or neither (VOR_SIMD off, other processors).
constexpr Form kForms[] = {
#ifdef VOR_FORMS_X86
    {"SSE2", detail::sse2::kBlock, detail::sse2::convertToFloat, detail::sse2::convertToHalf},
    {"AVX2+F16C", detail::avx2::kBlock, detail::avx2::convertToFloat, detail::avx2::convertToHalf},
#else
    {"SSE2", 1, nullptr, nullptr},
    {"AVX2+F16C", 1, nullptr, nullptr},
#endif
#ifdef VOR_FORMS_ARM
    {"NEON", detail::neon::kBlock, detail::neon::convertToFloat, detail::neon::convertToHalf},
#else
    {"NEON", 1, nullptr, nullptr},
#endif
    {"portable", detail::portable::kBlock, detail::portable::convertToFloat,
     detail::portable::convertToHalf},
};
constexpr int kFormCount = sizeof kForms / sizeof kForms[0];

/// The form a build can always run: its processor's baseline, else the portable one. Only AVX2
/// needs asking the processor.
#if defined(VOR_FORMS_X86)
constexpr HalfBatchForm kBaseline = HalfBatchForm::SSE2;
#elif defined(VOR_FORMS_ARM)
constexpr HalfBatchForm kBaseline = HalfBatchForm::NEON;
#else
constexpr HalfBatchForm kBaseline = HalfBatchForm::PORTABLE;
#endif

detail::FormInUse formInUse;

/// The form in use, chosen at the first call.
int formIndex() {
    return formInUse.get([] {
        return static_cast<int>(VOR_private::supportsHalfBatchForm(HalfBatchForm::AVX2_F16C)
                                    ? HalfBatchForm::AVX2_F16C
                                    : kBaseline);
    });
}

/// Raises the overflow condition the way the scalar conversion does: by converting a float
/// that overflows (volatile, so that the conversion really runs).
void raiseOverflow() {
    volatile float overflowing = 65520.0f;
    static_cast<void>(half(overflowing));
}

} // namespace

void convertToFloat(const half* in, float* out, std::size_t n) {
    const Form& form = kForms[formIndex()];
    const std::size_t whole = n - n % form.block;
    form.toFloat(reinterpret_cast<const std::uint16_t*>(in), out, whole);
    for (std::size_t i = whole; i < n; ++i) {
        out[i] = in[i];
    }
}

void convertToHalf(const float* in, half* out, std::size_t n) {
    const Form& form = kForms[formIndex()];
    const std::size_t whole = n - n % form.block;
    if (form.toHalf(in, reinterpret_cast<std::uint16_t*>(out), whole)) {
        raiseOverflow();
    }
    for (std::size_t i = whole; i < n; ++i) {
        out[i] = in[i];
    }
}

HalfBatchForm halfBatchForm() {
    return static_cast<HalfBatchForm>(formIndex());
}

const char* halfBatchFormName(HalfBatchForm form) {
    const int index = static_cast<int>(form);
    return index >= 0 && index < kFormCount ? kForms[index].name : "unknown";
}

} // namespace VOR

namespace VOR_private {

bool supportsHalfBatchForm(VOR::HalfBatchForm form) {
    const int index = static_cast<int>(form);
    if (index < 0 || index >= VOR::kFormCount || VOR::kForms[index].toFloat == nullptr) {
        return false;
    }
    if (form == VOR::HalfBatchForm::AVX2_F16C) {
        const VOR::platform::ProcessorFeatures features = VOR::platform::processorFeatures();
        return features.avx2 && features.f16c;
    }
    return true; // SSE2 is the x86-64 baseline, NEON part of aarch64
}

void useHalfBatchForm(VOR::HalfBatchForm form) {
    VOR_CHECK_PARAMETER(supportsHalfBatchForm(form));
    VOR::formInUse.force(static_cast<int>(form));
}

} // namespace VOR_private
