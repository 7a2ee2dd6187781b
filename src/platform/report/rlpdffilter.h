/*
 * Declares the PDF export filter and the document information it owns: six free-form strings with
 * plain setters, no validation and no change signal. The filter creates the info object once, and
 * its DocumentInfo setter copies values through Assign instead of replacing it, so the pointer
 * DocumentInfo returns stays the same for as long as the filter exists.
 */
#pragma once

#include "platform/report/rlfilter.h"

// The document information a PDF file carries (shown by readers under Properties).
class TRLPDFFilterDocumentInfo : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString Subject READ Subject WRITE SetSubject)
    Q_PROPERTY(QString Author READ Author WRITE SetAuthor)
    Q_PROPERTY(QString KeyWords READ KeyWords WRITE SetKeyWords)
    Q_PROPERTY(QString Creator READ Creator WRITE SetCreator)
    Q_PROPERTY(QString Producer READ Producer WRITE SetProducer)

public:
    Q_INVOKABLE explicit TRLPDFFilterDocumentInfo(QObject* parent = nullptr);

    QString Title() const { return m_title; }
    void SetTitle(const QString& v) { m_title = v; }
    QString Subject() const { return m_subject; }
    void SetSubject(const QString& v) { m_subject = v; }
    QString Author() const { return m_author; }
    void SetAuthor(const QString& v) { m_author = v; }
    QString KeyWords() const { return m_keyWords; }
    void SetKeyWords(const QString& v) { m_keyWords = v; }
    QString Creator() const { return m_creator; }
    void SetCreator(const QString& v) { m_creator = v; }
    QString Producer() const { return m_producer; }
    void SetProducer(const QString& v) { m_producer = v; }

    void Assign(const TPersistent* source) override;
    // The parent when it is a TPersistent, otherwise null.
    TPersistent* GetOwner() const override;

private:
    QString m_title;
    QString m_subject;
    QString m_author;
    QString m_keyWords;
    QString m_creator;
    QString m_producer;
};

// Writes prepared pages as a PDF document.
class TRLPDFFilter : public TRLCustomFilter
{
    Q_OBJECT
    Q_PROPERTY(TRLPDFFilterDocumentInfo* DocumentInfo READ DocumentInfo WRITE SetDocumentInfo)

public:
    Q_INVOKABLE explicit TRLPDFFilter(TComponent* AOwner = nullptr);

    TRLPDFFilterDocumentInfo* DocumentInfo() const { return m_documentInfo; }
    void SetDocumentInfo(TRLPDFFilterDocumentInfo* info) { m_documentInfo->Assign(info); }

    // Includes the leading dot.
    QString defaultExtension() const override { return QStringLiteral(".pdf"); }

private:
    // Parented to the filter, so it is destroyed with it.
    TRLPDFFilterDocumentInfo* m_documentInfo;
};
