#pragma once
// Failures of the history store: a database that cannot be opened, reached,
// written or read, or an address that names none. The message says which
// store and what went wrong ("History store History.sqlite: database is
// locked"); the download that triggered an import reports it once and goes on.
#include "base/Exception.h"

namespace Quorvel1 {

class EHistoryError : public Exception {
public:
    using Exception::Exception;
};

} // namespace Quorvel1
