#pragma once

#include "platform/controls/form.h"

#include <QPointer>
#include <QString>

class TFileListBox;

// The model picker: the report models (".rqz") of the folder "Modelos" beside the program, one
// of which a double click chooses for the next new report. Created hidden at start-up and shown
// modally by "Apartir de um Modelo", which reads the choice afterwards.
class TFrmModelosRelatorios : public TForm
{
    Q_OBJECT

public:
    // The virtual-key code of Esc.
    static constexpr quint16 kKeyEscape = 0x1B;

    Q_INVOKABLE explicit TFrmModelosRelatorios(TComponent* AOwner = nullptr);
    ~TFrmModelosRelatorios() override;

    TFileListBox* FileModelos = nullptr;

    // The full path of the model chosen by the last double click; the caller clears it after
    // use, so closing the window otherwise leaves it empty.
    QString ArquivoModelo;

    // The folder the list shows, and where the default model is looked for: "Modelos" beside the
    // program, or the folder given to setModelsFolder (tests give each their own).
    static QString modelsFolder();
    static void setModelsFolder(const QString& folder);

    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void FileModelosDblClick(QObject* Sender);
    // Esc closes the window without a choice.
    Q_INVOKABLE void FormKeyDown(QObject* Sender, quint16& Key, TShiftState Shift);
    Q_INVOKABLE void FormClose(QObject* Sender, TCloseAction& Action);
};
