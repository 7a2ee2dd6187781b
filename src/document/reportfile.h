#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class TReportForm;

// How a report form is stored: in report files (".qvx"), models (".rqz") and the repository's
// "SOURCE" field, all as the resource header and component stream of the form.

// Who writes the report, which decides the form's style and visibility while it is written and
// the style it is left with.
enum class ReportWriter {
    SaveToFile,       // the save command: normal style and visible while written, MDI child after
    SaveOnClose,      // the save on close: normal style and hidden while written, normal after
    SaveToRepository, // the repository save: hidden only when not an MDI child, style unchanged
};

// Writes `form` into `stream`. The form's OnCreate, OnKeyDown, OnMouseDown and OnResize are
// never stored; OnShow and OnClose are. The stream holds the style and visibility the writer
// stores (and, for the file writers, the form's stored bounds) without the live form taking them
// while it is written: it stays where it is shown, with its events bound. Afterwards the form is
// visible with the writer's style. The report counts as saved (its edit channel notes the edits
// written) only when the write succeeded: after a failed write the user is still asked to save
// it. The error of a failed write propagates.
void GravaRelatorio(TReportForm& form, QIODevice& stream, ReportWriter writer);

// Replaces the content of the existing `form` with the report in `stream`: frees everything the
// form owns, then reads the header and the component stream into the form. Throws EStreamError
// for a stream that is no report, EClassNotFound naming an unregistered class; the form is then
// left empty or partly loaded.
void LeRelatorio(TReportForm& form, QIODevice& stream);

// Keeps the old report file before it is overwritten: when a file exists at `path` and the path
// ends in ".qvx" (any case), it is copied to the path with its last four characters replaced by
// `backupExtension` (".bak" or ".BAK"). A report has one backup: an older backup under another case
// of that extension (the same name before it) is removed once the new one is made; the backup of
// another report whose name differs only in case ("CASO.bak" beside "caso.qvx") stays. Models and
// other extensions get no backup. Throws EFilerError when the backup cannot be made; the old backup then stays as it was.
void CopiaRelatorioAntigo(const QString& path, const QString& backupExtension);

// The file writers' steps: the report written and synced to a temporary file beside `path`, the
// backup rule, then the temporary file renamed over the old report. A failure at any step (a full
// disk) leaves the old report and its backup as they were and the form marked modified; throws
// EFilerError (or the writer's error) naming the file and the reason.
void GravaRelatorioArquivo(TReportForm& form, const QString& path, const QString& backupExtension, ReportWriter writer);

// Reads the report in `data` into `form` like LeRelatorio, but a report that cannot be read
// leaves the form as it was: what it held is kept aside first and read back after the failure,
// so a damaged file never leaves a half-read report behind nor loses the report that was open.
// The read error propagates.
void LeRelatorioOuRestaura(TReportForm& form, const QByteArray& data);

// A report or model file read whole, regular files only: a named pipe or a device named as a
// report would block the program or never end. Raises EFilerError naming the file and the reason.
QByteArray readReportFile(const QString& path);

// The report form as it stands, as a report stream: what a run starts from. Throws when a
// component cannot be written.
QByteArray GravaDesign(TReportForm& form);
// Puts the form back to a design that GravaDesign kept: every component is read again from it,
// so what a run's scripts made, changed or moved is gone. The form keeps its name, its stored
// bounds and whether it counts as modified. When the design cannot be read back, the form stays as
// it was and the error propagates.
void RestauraDesign(TReportForm& form, const QByteArray& design);

// Lets report streams name components of the data module ("FormDados.VConnection"): the queries
// a report places on the shared connection refer to it so. Start-up calls it once.
void findDataModuleReferences();

// Names the program's own kinds of file for every file dialog: reports (".qvx", and the older
// ".lqe"), models (".rqz") and prepared reports (".rpf"). Start-up calls it once.
void registerReportFileTypes();
