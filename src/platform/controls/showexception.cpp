/*
 * Routes errors and plain messages to the user through two replaceable callbacks bound to
 * userServices(). HandleException rethrows the captured error and picks the text by its type.
 */
#include "platform/controls/showexception.h"

#include "platform/base/abort.h"
#include "platform/base/errors.h"
#include "platform/controls/userservices.h"

// These are references, so assigning to them replaces the service itself.
std::function<void(const QString& message)>& ShowExceptionProc = userServices().showException;
std::function<void(const QString& message)>& ShowMessageProc = userServices().showMessage;

void ShowMessage(const QString& message)
{
    ShowMessageProc(message);
}

void HandleException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const EComponentModelError& e) {
        ShowExceptionProc(e.message());
    } catch (const std::exception& e) {
        ShowExceptionProc(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowExceptionProc(QStringLiteral("Unknown error"));
    }
}
