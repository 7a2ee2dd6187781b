#pragma once

#include "platform/script/lang/ast.h"

#include <QList>

namespace Script {

// Builds the syntax tree of a script. It collects every syntax error it can find: after an
// error it skips to the next statement or declaration boundary (';', 'begin', 'end',
// 'procedure', 'function', 'var', 'const') and goes on. Nesting deeper than kMaxDepth is an
// error, never a stack overflow.
class Parser
{
public:
    // Deep enough for any hand-written script; shallow enough that the parser, the compiler and
    // the evaluator stay far from the end of the stack.
    static constexpr int kMaxDepth = 1000;
    // A file this broken gives nothing more to learn from further messages.
    static constexpr int kMaxDiagnostics = 50;

    explicit Parser(const QString& source);

    // The whole script. Never null; with errors, holds what could be parsed.
    NodePtr parseProgram();
    const QList<Diagnostic>& diagnostics() const { return m_diagnostics; }

    // A single expression (for tools and tests); errors as above.
    NodePtr parseExpressionOnly();

private:
    // Thrown to unwind to the next statement or declaration after an error has been recorded.
    struct ParseError {
    };
    // Thrown when the parse cannot go on (the error list is full, nesting too deep).
    struct TooManyErrors {
    };

    const Token& cur() const { return m_tokens[m_at]; }
    const Token& ahead(int n = 1) const;
    bool at(Tok kind) const { return cur().kind == kind; }
    bool accept(Tok kind);
    const Token& expect(Tok kind, const char* what = nullptr);
    [[noreturn]] void fail(const QString& message);
    [[noreturn]] void fail(SourcePos pos, const QString& message);
    void report(SourcePos pos, const QString& message);
    bool isIdent(const char* lowerName) const;
    void synchronize();
    NodePtr node(NodeKind kind) const { return std::make_unique<Node>(kind, cur().pos); }

    // Counts nesting (and chains that build nesting, such as a + b + c) against kMaxDepth.
    struct DepthGuard {
        Parser& p;
        int count = 0;
        explicit DepthGuard(Parser& parser);
        ~DepthGuard() { p.m_depth -= count; }
        void step();
    };

    // Declarations
    void parseUses(Node& program);
    void parseVarSection(Node& into);
    void parseConstSection(Node& into);
    void parseTypeSection(Node& into);
    NodePtr parseConstValue();
    bool varSectionGoesOn() const;
    NodePtr parseRoutine();
    NodePtr parseParams();
    NodePtr parseTypeRef();
    NodePtr parseIndexType();

    // Statements
    void parseStatementList(Node& into, std::initializer_list<Tok> terminators);
    NodePtr parseStatement();
    NodePtr parseCompound();
    NodePtr parseIf();
    NodePtr parseCase();
    NodePtr parseFor();
    NodePtr parseWhile();
    NodePtr parseRepeat();
    NodePtr parseTry();
    NodePtr parseWith();

    // Expressions
    NodePtr parseElement();
    NodePtr parseBinaryChain(bool (*isOperator)(Tok), NodePtr (Parser::*operand)());
    NodePtr parseExpression();
    NodePtr parseSimple();
    NodePtr parseTerm();
    NodePtr parseFactor();
    NodePtr parseDesignator();
    NodePtr parseSetLiteral();

    std::vector<Token> m_tokens;
    size_t m_at = 0;
    int m_depth = 0;
    QList<Diagnostic> m_diagnostics;
};

} // namespace Script
