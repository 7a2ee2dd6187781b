#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TSourceMemo;

// The find window of the script source editor, and with `replace` its find-and-replace window.
// It stays open beside the editor; a search that finds nothing tells "Texto Não Encontrado".
class SourceFindDialog : public QDialog
{
    Q_OBJECT

public:
    SourceFindDialog(TSourceMemo* memo, bool replace, QWidget* parent);

    bool isReplace() const { return m_replace; }
    QLineEdit* findEdit() const { return m_find; }
    QLineEdit* replaceEdit() const { return m_replacement; }
    QCheckBox* caseBox() const { return m_case; }
    QCheckBox* wordBox() const { return m_word; }

    // The message a search that finds nothing shows.
    static QString notFoundText();

    // The buttons' work; each tells the user when the text is not found.
    bool findNext();
    bool replaceNext();
    int replaceAll();

private:
    void notFound();

    QPointer<TSourceMemo> m_memo;
    bool m_replace;
    QLineEdit* m_find;
    QLineEdit* m_replacement = nullptr;
    QCheckBox* m_case;
    QCheckBox* m_word;
};
