// The main window's design room: the component palette and the design commands on its surface.
// One class with formprojeto.cpp, kept apart so the window's own file needs none of the room's
// headers while the room's classes reach back into the window.
#include "designer/formprojeto.h"

#include "designer/designcommands.h"
#include "designer/palette.h"

void TFormProjeto::buildDesignRoom()
{
    Palette = new ComponentPalette(*this);
    Design = new DesignCommands(*this, *Palette);
}

bool TFormProjeto::RenomeiaIcone(const QString& oldName, const QString& newName)
{
    return Design->RenomeiaIcone(oldName, newName);
}
