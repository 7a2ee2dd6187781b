#pragma once

#include "platform/base/color.h"
#include "platform/base/persistent.h"
#include "platform/controls/controltypes.h"

#include <QByteArray>
#include <QImage>
#include <QPen>

// The line a shape is drawn with.
class TPen : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(Controls::TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(qint32 Width READ Width WRITE SetWidth)

public:
    Q_INVOKABLE explicit TPen(QObject* parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor c);
    Controls::TPenStyle Style() const { return m_style; }
    void SetStyle(Controls::TPenStyle s);
    qint32 Width() const { return m_width; }
    void SetWidth(qint32 w);

    QPen toQPen() const;
    void Assign(const TPersistent* source) override;

Q_SIGNALS:
    void Changed();

private:
    TColor m_color = Colors::clBlack;
    Controls::TPenStyle m_style = Controls::psSolid;
    qint32 m_width = 1;
};

// The fill of a shape.
class TBrush : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(Controls::TBrushStyle Style READ Style WRITE SetStyle)

public:
    Q_INVOKABLE explicit TBrush(QObject* parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor c);
    Controls::TBrushStyle Style() const { return m_style; }
    void SetStyle(Controls::TBrushStyle s);

    QBrush toQBrush() const;
    void Assign(const TPersistent* source) override;

Q_SIGNALS:
    void Changed();

private:
    TColor m_color = Colors::clWhite;
    Controls::TBrushStyle m_style = Controls::bsSolid;
};

// A bitmap held by a control (a button's glyph). Stored as the binary property "Data": a 32-bit
// little-endian byte count followed by a BMP file. The encoded bytes are kept as read, so a
// stream written again carries the same picture byte for byte.
class TBitmap : public TPersistent
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBitmap(QObject* parent = nullptr);

    bool isEmpty() const { return m_image.isNull(); }
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QByteArray encoded() const { return m_encoded; }
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    void Clear() { setImage(QImage()); }

    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

Q_SIGNALS:
    void Changed();

private:
    void readData(const QByteArray& data);
    QByteArray writeData() const;

    QImage m_image;
    QByteArray m_encoded; // the BMP file
};

// A picture of any supported kind (an image control's Picture). Stored as the binary property
// "Data": a length-prefixed graphic class name ("TBitmap", "TJPEGImage", "TPngImage", "TIcon")
// followed by the graphic's own data (BMP and JPEG with a 32-bit byte count before the file, PNG
// and icons as the bare file). JPEG pictures stay JPEG: their bytes are written back unchanged.
class TPicture : public TPersistent
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TPicture(QObject* parent = nullptr);

    bool isEmpty() const { return m_graphicClass.isEmpty(); }
    // "TBitmap", "TJPEGImage", "TPngImage", "TIcon"; empty for no picture.
    QString graphicClass() const { return m_graphicClass; }
    QImage image() const { return m_image; }
    QByteArray encoded() const { return m_encoded; }
    qint32 Width() const { return m_image.width(); }
    qint32 Height() const { return m_image.height(); }

    // Takes an image; it is stored as PNG unless a format is named ("BMP", "JPEG", "PNG").
    void setImage(const QImage& image, const QByteArray& format = "PNG");
    // Loads a file, keeping its bytes; throws EFilerError naming the file when it is no picture.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    void Clear();

    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

Q_SIGNALS:
    void Changed();

private:
    void setEncoded(const QString& graphicClass, const QByteArray& bytes);
    void readData(const QByteArray& data);
    QByteArray writeData() const;

    QString m_graphicClass;
    QByteArray m_encoded; // the picture file as read or encoded
    QImage m_image;
};
