#pragma once

#include <QString>

// Where the program's own files are: its folder, its settings and the working folder of a run.
// Every window and the report agent ask here.

// The folder the program runs from, ending in '/'.
QString programFolder();
// "tessary.ini" beside the program, or the file given to setProgramSettingsFile.
QString programSettingsFile();
// Reads the settings from another file (tests give each their own); empty restores the default.
void setProgramSettingsFile(const QString& path);
// The working folder: the user's documents folder, where the work files of a run live. Ends in '/'.
QString PastaTrabalho();
