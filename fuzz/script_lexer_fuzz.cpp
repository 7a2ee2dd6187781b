// Feeds arbitrary bytes, read as UTF-8, to the script lexer. It must always end with a list of
// tokens closed by the end token, whose places lie inside the text, and never crash or hang.

#include "platform/script/lang/lexer.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Script::Lexer lexer(source);
    const std::vector<Script::Token> tokens = lexer.tokenize();
    const int lines = int(source.count(u'\n')) + 1;
    if (tokens.empty() || tokens.back().kind != Script::Tok::End)
        std::abort();
    for (const Script::Token& t : tokens) {
        if (t.pos.line < 1 || t.pos.line > lines || t.pos.column < 1) {
            std::fprintf(stderr, "token outside the text at %d:%d\n", t.pos.line, t.pos.column);
            std::abort();
        }
    }
    return 0;
}
