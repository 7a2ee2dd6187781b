#pragma once

#include <exception>

// The silent abort: a command that has already told the user why it stops raises it to end
// everything it started; the place that runs commands swallows it without a message.
class EAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort()
{
    throw EAbort();
}
