#include "platform/report/rlexpressionparser.h"

TRLExpressionParser::TRLExpressionParser(TComponent* AOwner) : TComponent(AOwner) {}
