#pragma once

#include <QString>

class TCustomForm;

// The running program as the files below it see it: the title of boxes that name no caption of
// their own, the main form, and ending the program when the main form closes. TApplication is the
// one there is; it stands in from its construction to its destruction, so forms and the plain
// boxes reach it without including it. Without one there is no title and no main form.
class TProgramHost
{
public:
    // The host of the moment, or nullptr.
    static TProgramHost* current();

    virtual QString Title() const = 0;
    virtual TCustomForm* MainForm() const = 0;
    virtual void Terminate() = 0;
    // A modal window is about to open: whatever holds the mouse lets it go first.
    virtual void modalWindowOpening() {}

protected:
    TProgramHost();
    ~TProgramHost();
    TProgramHost(const TProgramHost&) = delete;
    TProgramHost& operator=(const TProgramHost&) = delete;
};
