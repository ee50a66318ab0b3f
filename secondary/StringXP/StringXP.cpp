// StringXP: the error-log entries of failing edits, the message texts and
// the two instantiations every library uses.
#include "secondary/StringXP/StringXP.h"

#include "secondary/XFunc/ErrorLog.h"

namespace stringxp_detail {

const char kAllocError[] = "Memory allocation error";
const char kReallocError[] = "Memory reallocation error";
const char kBoundsError[] = "Can't access element outside of boundaries";
const char kPositionError[] = "Invalid position parameter";

void LogStringFailure(unsigned int line, const char* message) {
  AppendErrorLog("secondary/StringXP/StringXP", line, message);
}

}  // namespace stringxp_detail

template class StringXP<char>;
template class StringXP<char16_t>;
