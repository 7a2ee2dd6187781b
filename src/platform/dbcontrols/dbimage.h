/*
 * Declares a picture control bound to one field through a single TFieldDataLink. DataField and
 * DataSource are forwarded straight to the link, whose callbacks reload the picture. The
 * BorderStyle, Center, Proportional and Stretch setters store the flag and repaint; ReadOnly is
 * only stored.
 */
#pragma once

#include "platform/dbcontrols/fielddatalink.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

#include <QImage>

class TDataSource;

// A picture held in a blob field of the current record. Without an open dataset it shows a
// frame with its DataField name.
class TDBImage : public TCustomControl
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool Proportional READ Proportional WRITE SetProportional)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)

public:
    // Starts at 105 by 105 pixels with the window colour, not the parent's, and as a tab stop.
    Q_INVOKABLE explicit TDBImage(TComponent* AOwner = nullptr);

    // Read from the link and not stored here, so the link and the control can never disagree.
    QString DataField() const { return m_link->fieldName(); }
    void SetDataField(const QString& name) { m_link->setFieldName(name); }
    TDataSource* DataSource() const { return m_link->dataSource(); }
    void SetDataSource(TDataSource* source) { m_link->setDataSource(source); }
    Controls::TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(Controls::TBorderStyle s);
    bool Center() const { return m_center; }
    void SetCenter(bool on);
    bool Proportional() const { return m_proportional; }
    void SetProportional(bool on);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on);

    // The picture of the current record; null when there is none or the bytes are no picture.
    QImage image() const { return m_image; }
    // Public because the painted widget calls it; it needs an active paint event on that widget.
    void paint(QWidget* widget);

private:
    void loadPicture();

    // Created with this control as its parent.
    TFieldDataLink* m_link;
    // Replaced whole on every reload; never edited in place.
    QImage m_image;
    Controls::TBorderStyle m_borderStyle = Controls::bsSingle;
    // Centred by default; without Stretch, the picture keeps its own size.
    bool m_center = true;
    bool m_proportional = false;
    bool m_readOnly = false;
    bool m_stretch = false;
};
