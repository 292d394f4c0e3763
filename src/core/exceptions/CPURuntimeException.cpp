/*
 * Adds a condition to a fixed description of CPU execution failures. The text is the same for
 * every condition, so handlers tell cases apart through condition(); clone() copies as this class,
 * which keeps that value.
 */
#include <vor/core/exceptions/CPURuntimeException.h>

#include "core/memory/GeneralMemory.h"

namespace VOR {

CPURuntimeException::CPURuntimeException(ExceptionCondition condition)
    : ExceptionBase("CPU per-frame or per-pixel execution failure"), eCondition_(condition) {}

CPURuntimeException::CPURuntimeException(const CPURuntimeException& other) = default;

CPURuntimeException& CPURuntimeException::operator=(const CPURuntimeException& other) = default;

CPURuntimeException::ExceptionCondition CPURuntimeException::condition() const {
    return eCondition_;
}

ExceptionBase* CPURuntimeException::clone() const {
    return detail::newTagged<CPURuntimeException>(__FILE__, __LINE__, *this);
}

} // namespace VOR
