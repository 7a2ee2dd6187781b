#pragma once

#include <QList>

struct QMetaObject;

// The registrations that let report streams and pasted text name every class a report form may
// hold, and that give every script engine its libraries. They run once at start-up, before the
// first window, in this order: the design surface's control classes, the report classes with
// their script libraries, the property editor's classes, and last the main window's repetition
// with its additions. Registering a class again changes nothing; appending a library again lists
// it twice.

// The standard controls and dialogs the design surface can insert.
void registerDesignerControlClasses();

// Registers reportClassList() in its order, then appends the report script libraries
// (reportLibraryList(), 58 entries).
void registerReportClasses();

// The classes the property editor registers again for itself.
void registerPropertyEditorClasses();

// The main window's registrations, run last: projectClassList() (the report classes again with
// TCommonDialog added and without TatBasicFormScripter, then the three search dialog classes),
// TXurSearchDialogInternational, the project's script libraries (87 entries) and the Excel
// chart theme.
void registerProjectClasses();

// All four, in start-up order.
void registerAllClasses();

// The class lists as registered, for checks: 92 and 95 registrations, repeats included.
QList<const QMetaObject*> reportClassList();
QList<const QMetaObject*> projectClassList();
QList<const QMetaObject*> designerControlClassList();
// The library names appended, in order: 58 by the report registrations, 87 by the project's.
QStringList reportLibraryList();
QStringList projectLibraryList();
