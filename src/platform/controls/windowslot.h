#pragma once

#include <QPointer>

// The one window of a kind the program keeps (the main window, the report form, a dialog made at
// start-up): a guarded pointer, so a freed window reads as null. Each such window has an accessor
// named after it and a setter (FormProjeto(), setFormProjeto()), both over its slot here.
template <class T> QPointer<T>& windowSlot()
{
    static QPointer<T> slot;
    return slot;
}
