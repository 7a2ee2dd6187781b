#pragma once

#include "platform/base/errors.h"

// A failure of the data layer a user can cause: a dataset that cannot open, a missing field, a value
// that does not fit, a server that refuses the connection. The message names the dataset or field at
// fault and carries the driver's own text where there is one.
class EDatabaseError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};

// A filter expression that cannot be parsed or evaluated; the message gives the position.
class EFilterError : public EDatabaseError
{
    using EDatabaseError::EDatabaseError;
};

// A data packet file that is missing, corrupt or truncated; the message names the file and the line.
class EDataPacketError : public EDatabaseError
{
    using EDatabaseError::EDatabaseError;
};

// The server went away (stopped, or the session was ended): the connection is then marked closed,
// and the next open connects again.
class EConnectionLostError : public EDatabaseError
{
    using EDatabaseError::EDatabaseError;
};
