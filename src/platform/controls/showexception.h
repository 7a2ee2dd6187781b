#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// The one place where an error raised by a command handler ends: the silent abort is swallowed,
// any other error is shown to the user in a plain message box titled with the application title.
// Handlers run from Qt events (menu choices, button clicks) call it instead of letting the error
// cross the event loop.
void HandleException(std::exception_ptr error);

// Shows an error message: the service userServices().showException; tests replace it to read what
// the user would see.
extern std::function<void(const QString& message)>& ShowExceptionProc;

// The plain message box of the classic ShowMessage: the text and an OK button, titled with the
// application title. Tests replace ShowMessageProc (userServices().showMessage) to read the text.
void ShowMessage(const QString& message);
extern std::function<void(const QString& message)>& ShowMessageProc;

// Runs `command`, handing any error to HandleException.
template <class F> void runGuarded(F&& command)
{
    try {
        command();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

// Wraps a slot connected to a Qt signal (or a callback run from a Qt event) so that an error it
// raises ends in the error box instead of crossing the event loop:
// connect(button, &QToolButton::clicked, this, guarded([this] { Click(); })).
template <class F> auto guarded(F slot)
{
    // The slot takes the signal's arguments or none (Qt passes them all to a variadic functor).
    return [slot = std::move(slot)](auto&&... args) {
        runGuarded([&] {
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                slot(std::forward<decltype(args)>(args)...);
            else
                slot();
        });
    };
}
