#pragma once

// Registers the script libraries of the units a report script uses (System, SysUtils,
// DateUtils, Variants, Classes, Dialogs, Forms, Controls, Graphics, DB, DBClient, IniFiles and
// the units of the language alone) with the language's library registry. Units that mean
// nothing on Linux are on the library list but have no implementation: they load empty.
// Idempotent.
void registerStandardScriptLibraries();
