#include "components/extensovalorproc.h"

#include "components/extensos.h"
#include "platform/controls/userservices.h"

// Set here rather than by a static initializer in extensos.cpp: the order of initializers across
// files is unspecified, and this variable's own construction would wipe an earlier assignment.
TExtensoValorProc& ExtensoValorProc = installService(userServices().amountInWords, ExtensoValor);
