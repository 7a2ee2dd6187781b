#pragma once

#include "platform/base/component.h"
#include "platform/pages/bytecodec.h"
#include "platform/pages/pageitem.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <memory>

class QIODevice;
class QTemporaryFile;

// The prepared pages of a report and its title: what the engine records, the preview shows, the
// export filters and the printer replay, and the prepared-report file holds. Pages are kept
// encoded; once they pass a memory budget they move to a temporary file, so memory stays flat
// however many pages a report has. Fonts, pens, brushes and pictures are tables shared by all
// pages (a picture printed on every page is kept once).
//
// The prepared-report file ("tessary.rpf") is the storage in one file of our own format: a
// signature, the title, the tables and the pages. Reading refuses anything else with EReadError
// naming the file and offset, and leaves the storage as it was.
class TRLGraphicStorage : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)

public:
    // Encoded pages kept in memory before they go to the temporary file.
    static constexpr qint64 kDefaultMemoryBudget = 8 * 1024 * 1024;

    Q_INVOKABLE explicit TRLGraphicStorage(TComponent* AOwner = nullptr);
    ~TRLGraphicStorage() override;

    QString Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }

    int pageCount() const { return int(m_pages.size()); }
    void addPage(const Pages::Page& page);
    // Raises EReadError when a spilled page cannot be read back (the temporary file was damaged).
    Pages::Page page(int index) const;
    Q_INVOKABLE void Clear();

    quint16 fontIndex(const Pages::FontStyle& font);
    quint16 penIndex(const Pages::PenStyle& pen);
    quint16 brushIndex(const Pages::BrushStyle& brush);
    // The index of a picture given as its encoded bytes (PNG, JPEG, ...); equal bytes share one.
    quint32 imageIndex(const QByteArray& encoded);
    const QList<Pages::FontStyle>& fonts() const { return m_fonts; }
    const QList<Pages::PenStyle>& pens() const { return m_pens; }
    const QList<Pages::BrushStyle>& brushes() const { return m_brushes; }
    const QList<QByteArray>& images() const { return m_images; }
    // The stored size of each picture, from its header (invalid when that cannot be read).
    const QList<QSize>& imageSizes() const { return m_imageSizes; }

    void setMemoryBudget(qint64 bytes) { m_memoryBudget = bytes; }
    // Encoded page bytes currently held in memory.
    qint64 bytesInMemory() const { return m_bytesInMemory; }

    // Writes the prepared-report file through a temporary file renamed into place, so a failed
    // write leaves the old file; raises EWriteError naming the file.
    Q_INVOKABLE void SaveToFile(const QString& fileName) const;
    // Reads a prepared-report file, or the prepared report inside a file of the self-printing
    // layout (selfprinting.h).
    Q_INVOKABLE void LoadFromFile(const QString& fileName);
    void saveTo(QIODevice& device) const;
    // Reads a prepared report held in memory; `what` names it in error messages.
    void loadFromBytes(const char* data, qsizetype size, const QString& what);

private:
    // A page's bytes in memory, or where they lie in the spill file once written out.
    struct StoredPage {
        QByteArray bytes; // empty once spilled
        qint64 offset = -1;
        qint32 size = 0;
    };

    void loadPreparedOrSelfPrinting(const char* data, qsizetype size, const QString& fileName);
    void appendEncoded(QByteArray bytes);
    QByteArray encodedPage(int index) const;
    void spill();
    Pages::TableSizes tableSizes() const;
    void swap(TRLGraphicStorage& other);

    QString m_title;
    std::vector<StoredPage> m_pages;
    QList<Pages::FontStyle> m_fonts;
    QList<Pages::PenStyle> m_pens;
    QList<Pages::BrushStyle> m_brushes;
    QList<QByteArray> m_images;
    QList<QSize> m_imageSizes;
    QHash<QByteArray, quint32> m_imageIndex;
    std::unique_ptr<QTemporaryFile> m_spill;
    qint64 m_bytesInMemory = 0;
    qint64 m_memoryBudget = kDefaultMemoryBudget;
};
