/*
 * A label showing its bound field's DisplayText; without a field it shows DataField, or Name when
 * DataField is empty.
 */
#include "platform/dbcontrols/dbtext.h"

#include "platform/db/field.h"

TDBText::TDBText(TComponent* AOwner) : TCustomLabel(AOwner)
{
    m_link = new TFieldDataLink(this);
    m_link->onDataChange = [this] { updateText(); };
    SetAutoSize(false);
}

QString TDBText::displayText() const
{
    if (TField* f = m_link->field())
        return f->DisplayText();
    return DataField().isEmpty() ? Name() : DataField();
}

void TDBText::SetName(const QString& newName)
{
    TCustomLabel::SetName(newName);
    // The fallback text may be the name, so it is recomputed.
    updateText();
}
