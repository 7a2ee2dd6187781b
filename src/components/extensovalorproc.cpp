#include "components/extensovalorproc.h"

TExtensoValorProc ExtensoValorProc;
