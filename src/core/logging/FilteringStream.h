// A text stream that passes everything written to it through an inserter on its way to
// another stream's buffer. Used by the log streams with LoggingInserter (internal).
#pragma once

#include "core/platform/CacheLines.h"

#include <ios>
#include <ostream>
#include <streambuf>

namespace VOR {
namespace Logging {

/// A stream buffer without put or get area: every character reaches overflow (or xsputn
/// for runs) and goes to the inserter together with the destination buffer.
///
/// The inserter offers `int operator()(std::streambuf& dest, int c)`, returning the result of
/// putting `c`, and `std::streamsize write(std::streambuf& dest, const char* s,
/// std::streamsize n)` with the same output as n calls of the operator, returning the number
/// of characters accepted.
template <class Inserter>
class FilteringOutputStreambuf : public std::streambuf {
public:
    /// @name Construction
    ///@{

    /// `destination` receives the filtered text; it is not owned and may be null, in which
    /// case every character is refused.
    explicit FilteringOutputStreambuf(std::streambuf* destination) : pDestination_(destination) {}
    /// Leaves the destination as it is.
    ~FilteringOutputStreambuf() override = default;
    ///@}

    /// @name Access
    ///@{

    /// The inserter every character passes.
    Inserter& inserter() { return inserter_; }
    /// Makes `tee` (not owned; null: none) see every character too, before the inserter does.
    /// `teeOnly`: the text goes to the tee alone and is taken, for a destination that would
    /// drop it anyway.
    void setTee(std::streambuf* tee, bool teeOnly = false) {
        pTee_ = tee;
        bTeeOnly_ = tee && teeOnly;
    }
    /// @copydoc inserter()
    const Inserter& inserter() const { return inserter_; }
    ///@}

protected:
    /// Passes `c` to the inserter (end of file: flushes); refuses it without a destination.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return sync();
        if (!pDestination_)
            return traits_type::eof();
        if (pTee_) {
            pTee_->sputc(traits_type::to_char_type(c));
            if (bTeeOnly_)
                return c;
        }
        return inserter_(*pDestination_, c);
    }

    /// Passes a run of characters to the inserter at once; none are accepted without a
    /// destination.
    std::streamsize xsputn(const char_type* text, std::streamsize count) override {
        if (!pDestination_)
            return 0;
        if (pTee_) {
            pTee_->sputn(text, count);
            if (bTeeOnly_)
                return count;
        }
        return inserter_.write(*pDestination_, text, count);
    }

    /// Nothing to read: always end of file.
    int_type underflow() override { return traits_type::eof(); }

    /// The filter holds no text of its own; flushing it flushes the destination, so that
    /// flushed log text is in the sink.
    int sync() override { return pDestination_ ? pDestination_->pubsync() : 0; }

private:
    std::streambuf* const pDestination_;
    std::streambuf* pTee_ = nullptr;
    bool bTeeOnly_ = false;
    Inserter inserter_;
};

/// An output text stream over its own FilteringOutputStreambuf.
template <class Inserter>
class FilteringOStream : private FilteringOutputStreambuf<Inserter>, public std::ostream {
public:
    /// Filters into the buffer that `target` has now; a later change of the target's buffer
    /// does not redirect the filter.
    explicit FilteringOStream(std::ostream& target) : FilteringOStream(target.rdbuf()) {}
    /// Filters into `destination` (not owned; null refuses every character).
    explicit FilteringOStream(std::streambuf* destination)
        : FilteringOutputStreambuf<Inserter>(destination), std::ostream(this) {}
    ~FilteringOStream() override = default;

    using FilteringOutputStreambuf<Inserter>::inserter;
    using FilteringOutputStreambuf<Inserter>::setTee;

    /// Asks for the cache lines that writing through the stream changes: the inserter, and the
    /// width and state at the start of the stream's base (where libstdc++ keeps them; elsewhere
    /// the hint is merely wasted).
    void prefetchForWriting() const noexcept {
        platform::prefetchLinesToWrite(&inserter());
        platform::prefetchLinesToWrite(static_cast<const std::ios_base*>(this), 40);
    }
};

} // namespace Logging
} // namespace VOR
