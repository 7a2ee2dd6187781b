#pragma once

#include "platform/controls/control.h"

// Creates a control of class T owned by `owner`, named `name`, inside `parent` at the given bounds:
// how the data side's windows, built in code, lay out their controls.
template <class T>
T* placeControl(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new T(owner);
    control->SetName(QString::fromLatin1(name));
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}
