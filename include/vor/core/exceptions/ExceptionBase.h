/// @file
/// The root of the library's exception classes.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/memory/VORAllocator.h>
#include <vor/core/memory/VORMemory.h>

#include <cstddef>
#include <exception>
#include <iosfwd>

namespace VOR {

/// A library exception: a standard exception with its own copy of its description, a
/// polymorphic copy and a one-line text form.
///
/// Objects made with `new` (including clone()) live in the library's general memory, so
/// `delete e->clone()` returns the memory to the allocator it came from, hooks or not.
class VOR_CORE_API ExceptionBase : public std::exception {
public:
    /// @name Construction
    ///@{

    /// Description "VOR exception".
    ExceptionBase();
    /// Description: a copy of `text` ("VOR exception" for null).
    explicit ExceptionBase(const char* text);
    /// Copies the description.
    ExceptionBase(const ExceptionBase& other);
    /// Copies the description; on failure the object keeps its own.
    ExceptionBase& operator=(const ExceptionBase& other);
    /// Releases the description.
    ~ExceptionBase() override;
    ///@}

    /// @name Description and copy
    /// The virtual slots keep this order, which other modules are built against: the
    /// destructor, what(), clone(), write().
    ///@{

    /// The class's description, for example "VOR Parameter exception"; the raising site and
    /// message of a LogicalException come only with write() and operator<<.
    const char* what() const noexcept override;
    /// A copy with the same dynamic type, owned by the caller; null when the allocation hook
    /// yields no memory.
    virtual ExceptionBase* clone() const;
    /// Writes the one-line description (here: what()).
    virtual void write(std::ostream& os) const;
    ///@}

    /// @name Heap objects live in the library's general memory
    /// so that `delete` releases a clone the way it was allocated, also while a host hook is
    /// installed.
    ///@{
    VOR_GENERAL_MEMORY_OPERATORS
    ///@}

protected:
    /// The description that what() returns; derived classes set their own.
    String sWhat_;
};

/// Writes `e.write(os)` of the most derived class.
VOR_CORE_API std::ostream& operator<<(std::ostream& os, const ExceptionBase& e);

} // namespace VOR
