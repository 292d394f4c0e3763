/// @file
/// The standard-container allocator that routes through the host's hooks, and the library's
/// shared container types String and Vector<T> with their conversions.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/memory/VORMemoryPrivate.h>

#include <cstddef>
#include <iosfwd>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace VOR {

/// A stateless standard allocator: storage comes from the host's allocation hook (as
/// GENERAL_MEMORY, tagged with this header's position) when one is installed, otherwise from
/// the single-object `operator new`. All instances are interchangeable.
template <class T>
class VORAllocator {
public:
    /// @name Standard allocator types
    ///@{
    typedef T value_type;                   ///< the element type
    typedef T* pointer;                     ///< pointer to an element
    typedef const T* const_pointer;         ///< pointer to a constant element
    typedef T& reference;                   ///< reference to an element
    typedef const T& const_reference;       ///< reference to a constant element
    typedef std::size_t size_type;          ///< element counts
    typedef std::ptrdiff_t difference_type; ///< distances between elements
    typedef std::true_type is_always_equal; ///< every instance can free what another allocated
    /// The allocator of another element type.
    template <class U>
    struct rebind {
        typedef VORAllocator<U> other; ///< VORAllocator of U
    };
    ///@}

    /// @name Construction: nothing to do, the allocator has no state
    ///@{

    /// An allocator.
    VORAllocator() noexcept {}
    /// An allocator equal to every other.
    VORAllocator(const VORAllocator&) noexcept {}
    /// An allocator of T from one of U.
    template <class U>
    VORAllocator(const VORAllocator<U>&) noexcept {}
    /// Nothing to copy.
    VORAllocator& operator=(const VORAllocator&) noexcept { return *this; }
    ///@}

    /// @name Storage
    ///@{

    /// Room for `n` elements; the hint is ignored. Throws std::bad_alloc when the hook yields no
    /// memory, and std::bad_array_new_length when `n` exceeds max_size(). A block of the hook
    /// that is not aligned to VOR_private::kHookAlignment ends the program with a message where
    /// the calling code is built without NDEBUG, and in the library's sanitizer builds.
    T* allocate(size_type n, const void* hint = nullptr) {
        (void)hint;
        if (n > max_size()) {
            throw std::bad_array_new_length();
        }
        void* p = VOR_private::allocateGeneral(n * sizeof(T), GENERAL_MEMORY, __FILE__, __LINE__);
        if (p == nullptr && n != 0) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(p);
    }
    /// Releases storage from allocate; the count is ignored.
    void deallocate(T* p, size_type n) noexcept {
        (void)n;
        VOR_private::releaseGeneral(p, GENERAL_MEMORY, __FILE__, __LINE__);
    }
    /// The largest element count whose size in bytes fits a size_t.
    size_type max_size() const noexcept {
        return std::numeric_limits<size_type>::max() / sizeof(T);
    }
    ///@}

    /// @name Objects
    ///@{

    /// Copy-constructs `value` at `p`; does nothing when `p` is null.
    void construct(T* p, const T& value) {
        if (p != nullptr) {
            ::new (static_cast<void*>(p)) T(value);
        }
    }
    /// Move-constructs `value` at `p`; does nothing when `p` is null. A temporary lands here,
    /// so containers move their elements (move-only ones too) instead of copying them, and a
    /// growing std::vector relocates them without the copy-then-destroy passes it takes when
    /// the move may throw. Other arguments (emplacing) are constructed by the containers
    /// themselves, with placement new.
    void construct(T* p, T&& value) noexcept(std::is_nothrow_move_constructible<T>::value) {
        if (p != nullptr) {
            ::new (static_cast<void*>(p)) T(std::move(value));
        }
    }
    /// Runs the destructor of `*p`; nothing at all for a trivially destructible type.
    template <class U>
    void destroy(U* p) noexcept {
        if constexpr (!std::is_trivially_destructible<U>::value) {
            p->~U();
        }
    }
    /// The address of `r`, even where T overloads unary &.
    pointer address(reference r) const noexcept { return std::addressof(r); }
    /// The address of `r`, even where T overloads unary &.
    const_pointer address(const_reference r) const noexcept { return std::addressof(r); }
    ///@}
};

/// @name Allocator comparison: stateless, so all are equal
///@{

/// Always true.
template <class T, class U>
bool operator==(const VORAllocator<T>&, const VORAllocator<U>&) noexcept {
    return true;
}
/// Always false.
template <class T, class U>
bool operator!=(const VORAllocator<T>&, const VORAllocator<U>&) noexcept {
    return false;
}
///@}

/// The library's string type in every interface.
typedef std::basic_string<char, std::char_traits<char>, VORAllocator<char>> String;
/// The library's dynamic array.
template <class T>
using Vector = std::vector<T, VORAllocator<T>>;

/// @name Conversions to and from the standard containers
/// The string forms copy the text up to its first zero character.
///@{

/// A String with the text of `s`.
VOR_CORE_API String convertString(const std::string& s);
/// A standard string with the text of `s`.
VOR_CORE_API std::string convertString(const String& s);
/// Each standard string converted to a String, in order.
VOR_CORE_API Vector<String> convertString(const std::vector<std::string>& v);
/// Each String converted to a standard string, in order.
VOR_CORE_API std::vector<std::string> convertString(const Vector<String>& v);
/// The same values in a Vector.
VOR_CORE_API Vector<int> convertIntVector(const std::vector<int>& v);
/// The same values in a Vector.
VOR_CORE_API Vector<float> convertFloatVector(const std::vector<float>& v);
/// The same values in a Vector.
VOR_CORE_API Vector<bool> convertBoolVector(const std::vector<bool>& v);
///@}

/// @name Comparisons between the standard string and String
/// The first operand is converted to the other's type (up to its first zero), then compared.
///@{

/// convertString(a) == b.
VOR_CORE_API bool operator==(const std::string& a, const String& b);
/// Not `a == b`.
VOR_CORE_API bool operator!=(const std::string& a, const String& b);
/// convertString(a) == b.
VOR_CORE_API bool operator==(const String& a, const std::string& b);
/// Not `a == b`.
VOR_CORE_API bool operator!=(const String& a, const std::string& b);
///@}

/// Writes each element with the stream's formatting, each followed by one blank.
VOR_CORE_API std::ostream& operator<<(std::ostream& os, const Vector<float>& v);

} // namespace VOR

// One copy of the code of String and Vector<float> lives inside the library, exported for every
// module. GCC for Windows exports only the non-inline members of an explicit instantiation, so a
// module importing it there would miss the inline ones: on Windows a module outside the library
// instantiates what it uses itself.
#if !defined(_WIN32) || defined(vor_core_EXPORTS)
extern template class VOR_CORE_API
    std::basic_string<char, std::char_traits<char>, VOR::VORAllocator<char>>;
extern template class VOR_CORE_API std::vector<float, VOR::VORAllocator<float>>;
#endif
