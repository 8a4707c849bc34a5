#pragma once

// A guarded read of a file that holds one property list of a known kind (the
// desktop stand-ins' stores): a list that does not parse, or whose root is of
// another kind, is moved aside like any other file that does not decode.

#include <optional>
#include <string>

#include "foundation/GuardedFileRead.h"
#include "foundation/Value.h"

namespace mw {

// Reads `path` through readGuardedFile (logging as `logName`, at most `limit`
// bytes). `isKind` is the root's expected kind (&Value::isArray or
// &Value::isDict); `what` names it in the reason ("no cookie list"). On Read,
// `root` holds the list; on any other outcome it is empty. An owner that
// reads the file again and again passes what it found of it (`unreadable`),
// so that a file it could not take is told of once, and read again only once
// it has changed.
GuardedRead readGuardedPropertyList(const std::string& path, const std::string& logName, size_t limit,
                                    bool (Value::*isKind)() const, const char* what, std::optional<Value>& root,
                                    UnreadableFiles* unreadable = nullptr);

} // namespace mw
