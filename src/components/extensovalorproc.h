#pragma once

#include <QString>

#include <functional>

// The amount-in-words routine as the amount formatter reaches it without depending on the file
// that writes amounts in words: the amount in, the words with the currency out. The service
// userServices().amountInWords; holds ExtensoValor from program start.
using TExtensoValorProc = std::function<QString(double Value)>;
extern TExtensoValorProc& ExtensoValorProc;
