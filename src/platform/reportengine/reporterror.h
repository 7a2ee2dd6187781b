#pragma once

#include "platform/base/errors.h"

// A report that cannot be prepared or exported: a field that does not exist, a dataset that fails
// to open or dies while the report runs, a formula that does not parse, a picture that does not
// decode, a file that cannot be written. The message names the control at fault.
class EReportError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};

// The user cancelled the preparation; nothing of it is kept.
class EReportCancelled : public EReportError
{
    using EReportError::EReportError;
};
