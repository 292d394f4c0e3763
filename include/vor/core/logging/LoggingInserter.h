/// @file
/// The per-line filter of log text: line prefix and per-thread indentation.
#pragma once

#include <vor/core/Export.h>
#include <vor/core/ThreadID.h>
#include <vor/core/memory/VORAllocator.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <ios>
#include <map>
#include <streambuf>
#include <utility>

namespace VOR {
namespace Logging {

/// Writes, in front of the first character of every line, the configured prefix items and the
/// writing thread's indentation. A log stream's filtering buffer passes all text through one.
///
/// Not locked: every call is made under the owning log stream's lock, except setPrefixItems,
/// whose word is atomic so that the log manager may add items without that lock. The date-time
/// text is converted at most once a second and kept here, under that same lock.
class VOR_CORE_API LoggingInserter {
public:
    /// Prefix item bits. Whatever order they were named in, a line starts with the thread id,
    /// then the date and time, the channel, the level and the location.
    enum PrefixItem : unsigned int {
        PREFIX_DATETIME = 1u,  ///< local "year/mm/dd hh:mm:ss", then a blank
        PREFIX_THREADID = 2u,  ///< the calling thread's id in decimal, then a blank
        PREFIX_CHANNEL = 4u,   ///< the name of the line's channel (if not empty), then a blank
        PREFIX_LEVEL = 8u,     ///< for a leveled line, its level in decimal, then a blank
        PREFIX_LOCATION = 16u, ///< for a statement's line, "file:line" of the statement, a blank
    };

    /// The channel and level of the text being written, for the channel and level items. Only
    /// the writers that know them say so (see LogStreamLocker); other text has neither item.
    struct LineSource {
        const char* pChannel = nullptr; ///< the channel's name; null: none
        int nLevel = 0;                 ///< the level, when bLeveled
        bool bLeveled = false;          ///< whether the text has a level
    };

    /// @name Construction and copy
    ///@{

    /// At line start, with no indentation and no prefix items.
    LoggingInserter();
    /// Copies the line-start flag, the indentation of every thread and the prefix items.
    LoggingInserter(const LoggingInserter& other);
    /// Copies as the copy constructor does; assigning an object to itself keeps it as it is.
    LoggingInserter& operator=(const LoggingInserter& other);
    /// Releases the per-thread indentation table.
    ~LoggingInserter();
    ///@}

    /// @name Configuration
    ///@{

    /// Adds `items` to the prefix items; items are never removed.
    void setPrefixItems(unsigned int items);
    /// The calling thread's indentation in blanks; 0 for a thread that never set one.
    int getIndent() const;
    /// Sets the calling thread's indentation; zero or negative writes no blanks. A thread set
    /// back to zero keeps no entry; setting zero also makes sure that one free entry is kept,
    /// so that the next call giving a thread an indentation allocates nothing and cannot fail.
    void setIndent(int indent);
    /// The channel and level of the lines that start now.
    const LineSource& lineSource() const { return lineSource_; }
    /// Makes `source` the channel and level of the lines that start from now on.
    /// @return the source it replaces
    LineSource exchangeLineSource(const LineSource& source) {
        const LineSource previous = lineSource_;
        lineSource_ = source;
        return previous;
    }
    ///@}

    /// @name Filtering
    ///@{

    /// Writes the line start if `c` begins a line, then puts `c` into `dest`. Returns the
    /// result of that put: the character as an unsigned byte, or end-of-file if refused.
    int operator()(std::streambuf& dest, int c);
    /// Same output, byte for byte, as calling operator() for each of the `count` characters,
    /// but each run of characters within one line goes to `dest` in one put. Returns how
    /// many characters `dest` accepted; it stops at the first refusal.
    std::streamsize write(std::streambuf& dest, const char* text, std::streamsize count);
    ///@}

private:
    using IndentMap =
        std::map<ThreadID, int, std::less<ThreadID>, VORAllocator<std::pair<const ThreadID, int>>>;

    /// The last date-time text and the second it shows (nLength 0: none yet).
    struct DateTimeCache {
        long long nSecond;
        std::size_t nLength;
        char aText[32];
    };

    void writeLineStart(std::streambuf& dest);
    std::size_t refreshDateTime();

    bool bLineStart_;
    IndentMap indentByThread_; ///< the threads whose indentation is not zero, and a spare
    std::atomic<unsigned int> nPrefixItems_;
    DateTimeCache dateTime_;
    LineSource lineSource_;
};

} // namespace Logging
} // namespace VOR
