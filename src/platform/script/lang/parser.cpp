/*
 * Turns script source into a syntax tree by recursive descent over the token list that the lexer
 * produces in the constructor, and the lexer's diagnostics become the start of the parser's own. A
 * cursor, m_at, walks m_tokens: accept and expect never step past the End token, and ahead clamps
 * to the last token, so lookahead near the end keeps seeing it. Errors are thrown as ParseError
 * and caught at statement and declaration boundaries, which call synchronize to skip to a resync
 * point and go on. TooManyErrors, thrown on deep nesting or too many diagnostics, ends the parse
 * in parseProgram or parseExpressionOnly, which return what was built so far. DepthGuard counts
 * nesting in m_depth across all the recursive methods.
 */
#include "platform/script/lang/parser.h"

namespace Script {

Parser::Parser(const QString& source)
{
    // The whole source is tokenized up front, and every later method indexes m_tokens by m_at
    // instead of pulling tokens on demand.
    Lexer lexer(source);
    m_tokens = lexer.tokenize();
    // Lexer messages come first, so they count toward kMaxDiagnostics and take part in report's
    // check against repeating the previous position.
    m_diagnostics = lexer.diagnostics();
}

// Construction already takes one step, so each guarded method adds at least one level to m_depth.
Parser::DepthGuard::DepthGuard(Parser& parser) : p(parser)
{
    step();
}

void Parser::DepthGuard::step()
{
    // count tallies the levels this guard has added; step runs again for each operator in a chain
    // and each designator link.
    ++count;
    // One shared m_depth covers statements, expressions, types and routines together. parseProgram
    // and parseExpressionOnly catch the TooManyErrors and return the tree built so far.
    if (++p.m_depth > kMaxDepth) {
        p.report(p.cur().pos, QStringLiteral("Nesting too deep (more than %1 levels)").arg(kMaxDepth));
        // Nothing sensible can follow inside such a structure: stop parsing altogether.
        throw TooManyErrors();
    }
}

const Token& Parser::ahead(int n) const
{
    // Looking past the end is clamped to the last token: with 10 tokens, m_at 9 and n 3, the index
    // is min(12, 9) = 9.
    const size_t i = std::min(m_at + size_t(n), m_tokens.size() - 1);
    return m_tokens[i];
}

bool Parser::accept(Tok kind)
{
    if (!at(kind))
        return false;
    // The cursor stays on End, so callers that loop until End, or keep accepting it, cannot run
    // off the vector.
    if (kind != Tok::End)
        ++m_at;
    return true;
}

const Token& Parser::expect(Tok kind, const char* what)
{
    if (!at(kind)) {
        // Invalid tokens and identifiers are quoted with their own text and other tokens are shown
        // by kind name, so expecting a semicolon at identifier Foo gives a message ending in "but
        // 'Foo' found".
        const QString found = at(Tok::Invalid)      ? QStringLiteral("'%1'").arg(cur().text)
                              : at(Tok::Identifier) ? QStringLiteral("'%1'").arg(cur().text)
                                                    : tokenName(cur().kind);
        // fail throws ParseError, so the lines below run only when the token matched; what, when
        // given, replaces the expected kind's name in the message.
        fail(QStringLiteral("%1 expected but %2 found").arg(what ? QString::fromLatin1(what) : tokenName(kind), found));
    }
    // The reference points into m_tokens, which nothing here changes after the constructor, so it
    // stays valid after the cursor moves.
    const Token& t = cur();
    if (kind != Tok::End)
        ++m_at;
    return t;
}

void Parser::report(SourcePos pos, const QString& message)
{
    // A second message at the same place says nothing new.
    if (!m_diagnostics.isEmpty() && m_diagnostics.last().pos.line == pos.line
        && m_diagnostics.last().pos.column == pos.column)
        return;
    // Only the previous message is compared, so the same position can be reported again after a
    // message somewhere else.
    m_diagnostics.append({pos, message});
    // The message that reaches the cap is still stored before TooManyErrors stops the parse.
    if (m_diagnostics.size() >= kMaxDiagnostics)
        throw TooManyErrors();
}

void Parser::fail(const QString& message)
{
    // Reports at the current token, so the message points at what was found rather than at where
    // the construct began.
    fail(cur().pos, message);
}

void Parser::fail(SourcePos pos, const QString& message)
{
    // If this report is the one that hits the diagnostic cap, TooManyErrors leaves here instead of
    // ParseError.
    report(pos, message);
    throw ParseError();
}

bool Parser::isIdent(const char* lowerName) const
{
    // Contextual words such as overload, forward, exit or on are plain identifiers, matched here
    // without regard to case, so they stay usable as ordinary names elsewhere.
    return at(Tok::Identifier) && cur().text.compare(QLatin1String(lowerName), Qt::CaseInsensitive) == 0;
}

void Parser::synchronize()
{
    // Skip at least one token so that an error at a boundary cannot loop.
    bool moved = false;
    // With the cursor on x in "x y; begin", the loop skips x and y, consumes the semicolon and
    // returns with begin next. Starting on begin itself, begin is skipped and the scan goes on to
    // the next resync point.
    for (;;) {
        switch (cur().kind) {
        // End is never consumed, so every caller's loop on at(Tok::End) still terminates.
        case Tok::End:
            return;
        case Tok::Semicolon:
            ++m_at;
            return;
        // These keywords open or close a block, so parsing resumes right before them and the
        // enclosing list or section can deal with them.
        case Tok::Begin:
        case Tok::EndKw:
        case Tok::Procedure:
        case Tok::Function:
        case Tok::Var:
        case Tok::Const:
        case Tok::Until:
        case Tok::Except:
        case Tok::Finally:
        case Tok::Else:
            if (moved)
                return;
            break;
        default:
            break;
        }
        ++m_at;
        moved = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Program and declarations

NodePtr Parser::parseProgram()
{
    // Uses clauses, declarations, routines and top-level statements are all added, in source
    // order, as direct children of the Program node.
    auto program = node(NodeKind::Program);
    try {
        // The program header is optional, and an error in it is recovered locally so the rest of
        // the script is still read.
        if (accept(Tok::Program)) {
            try {
                expect(Tok::Identifier, "program name");
                expect(Tok::Semicolon);
            } catch (const ParseError&) {
                synchronize();
            }
        }
        // Each round parses one top-level item; a ParseError inside it drops only that item.
        while (!at(Tok::End)) {
            try {
                switch (cur().kind) {
                case Tok::Uses:
                    parseUses(*program);
                    break;
                case Tok::Var:
                    parseVarSection(*program);
                    break;
                case Tok::Const:
                    parseConstSection(*program);
                    break;
                case Tok::Type:
                    parseTypeSection(*program);
                    break;
                case Tok::Procedure:
                case Tok::Function:
                    program->add(parseRoutine());
                    break;
                // Stray semicolons between items are skipped.
                case Tok::Semicolon:
                    ++m_at;
                    break;
                default: {
                    // The statement is usually the main begin...end block, but bare statements are
                    // accepted too, each followed by a semicolon.
                    program->add(parseStatement());
                    if (accept(Tok::Dot))
                        return program; // "end." closes the script; what follows is not read
                    // The last statement may leave out its semicolon at the end of input.
                    if (!at(Tok::End))
                        expect(Tok::Semicolon);
                    break;
                }
                }
            } catch (const ParseError&) {
                synchronize();
                // A stray 'end' at the top level would stop nothing: step over it.
                if (at(Tok::EndKw) || at(Tok::Until) || at(Tok::Except) || at(Tok::Finally) || at(Tok::Else))
                    ++m_at;
            }
        }
    } catch (const TooManyErrors&) {
    }
    // After TooManyErrors the partly built Program is returned as it is, and the diagnostics
    // describe what went wrong.
    return program;
}

NodePtr Parser::parseExpressionOnly()
{
    // The whole token list must form one expression: "1 + 2" succeeds, while "1 + 2 3" fails at
    // the 3.
    try {
        auto e = parseExpression();
        if (!at(Tok::End))
            fail(QStringLiteral("End of expression expected"));
        return e;
    } catch (const ParseError&) {
    } catch (const TooManyErrors&) {
    }
    // Any failure yields a NilLit node rather than null, so callers always get a tree; the reasons
    // are in the diagnostics.
    return node(NodeKind::NilLit);
}

void Parser::parseUses(Node& program)
{
    // Each listed unit becomes one Name child of a single Uses node, so "uses A.B, C;" gives the
    // Names B and C.
    auto uses = node(NodeKind::Uses);
    expect(Tok::Uses);
    do {
        auto name = node(NodeKind::Name);
        name->text = expect(Tok::Identifier, "unit name").text;
        // Dotted unit names ("Vcl.Forms") name the last part.
        while (accept(Tok::Dot))
            name->text = expect(Tok::Identifier, "unit name").text;
        uses->add(std::move(name));
    } while (accept(Tok::Comma));
    expect(Tok::Semicolon);
    program.add(std::move(uses));
}

void Parser::parseVarSection(Node& into)
{
    // Only at the top level can the section run straight into statements, so only there is
    // varSectionGoesOn needed to tell the next declaration from the first statement.
    const bool topLevel = into.kind == NodeKind::Program;
    expect(Tok::Var);
    // The section goes on while an identifier follows. Inside a routine every identifier counts,
    // since the routine expects only declarations or its begin after the section.
    do {
        // A VarDecl holds its Name children, then an optional TypeRef, then an optional
        // initializer, in that order.
        auto decl = node(NodeKind::VarDecl);
        try {
            do {
                auto name = node(NodeKind::Name);
                name->text = expect(Tok::Identifier, "variable name").text;
                decl->add(std::move(name));
            } while (accept(Tok::Comma));
            // A variable without a type is a variant.
            if (accept(Tok::Colon))
                decl->add(parseTypeRef());
            // With an initializer but no type, a bare TypeRef is inserted so that the initializer
            // always follows a TypeRef child. A typed initializer may be an array list, as in "var
            // a: array[1..2] of Integer = (1, 2);", while an untyped one is a plain expression.
            if (accept(Tok::Equal)) {
                const bool typed = !decl->kids.empty() && decl->kids.back()->kind == NodeKind::TypeRef;
                if (!typed)
                    decl->add(node(NodeKind::TypeRef));
                decl->add(typed ? parseConstValue() : parseExpression());
            }
            expect(Tok::Semicolon);
        } catch (const ParseError&) {
            // A broken declaration is still added with whatever children it got; a broken
            // constant, by contrast, is dropped.
            synchronize();
        }
        into.add(std::move(decl));
    } while (at(Tok::Identifier) && (!topLevel || varSectionGoesOn()));
}

// At the top level another declaration follows only as "Name:" or "Name,", or as untyped
// names ("Name;") that a typed declaration follows: "Name;" alone or "Name :=" there is the
// first statement of the script's main part.
bool Parser::varSectionGoesOn() const
{
    // "Name:" or "Name," directly settles it.
    if (ahead().kind == Tok::Colon || ahead().kind == Tok::Comma)
        return true;
    // Otherwise the scan steps over identifier and separator pairs. For "a; b: Integer" it sees a
    // then ;, b then :, and answers true. For "a; b := 1" it meets := after b and answers false.
    for (size_t i = m_at; i + 1 < m_tokens.size(); i += 2) {
        if (m_tokens[i].kind != Tok::Identifier)
            return false;
        const Tok next = m_tokens[i + 1].kind;
        if (next == Tok::Colon)
            return true;
        if (next != Tok::Semicolon && next != Tok::Comma)
            return false;
    }
    // Running out of tokens without a colon means the names were statements.
    return false;
}

void Parser::parseConstSection(Node& into)
{
    expect(Tok::Const);
    // Another constant follows only as "Name =" or "Name :", so an assignment such as "x := 1"
    // ends the section.
    do {
        // A ConstDecl keeps its name in text, a TypeRef as kid 0 (bare when no type is given) and
        // the value as kid 1.
        auto decl = node(NodeKind::ConstDecl);
        try {
            decl->text = expect(Tok::Identifier, "constant name").text;
            if (accept(Tok::Colon))
                decl->add(parseTypeRef());
            else
                decl->add(node(NodeKind::TypeRef));
            expect(Tok::Equal);
            // A TypeRef with text allows the bracketed array form through parseConstValue; an
            // empty one takes a plain expression.
            decl->add(decl->kid(0)->text.isEmpty() ? parseExpression() : parseConstValue());
            expect(Tok::Semicolon);
            // The declaration is added only when complete; on error it is discarded and
            // synchronize resumes after it.
            into.add(std::move(decl));
        } catch (const ParseError&) {
            synchronize();
        }
    } while (at(Tok::Identifier) && (ahead().kind == Tok::Equal || ahead().kind == Tok::Colon));
}

// The value of a typed constant: an expression, or a list in parentheses for an array
// ("(1, 2, 3)", nested for more dimensions).
NodePtr Parser::parseConstValue()
{
    // Nested lists recurse here, so each level counts toward the depth limit.
    DepthGuard guard(*this);
    if (!at(Tok::LParen))
        return parseExpression();
    // "(expr)" may still be a plain parenthesised expression: a list has a comma at its top.
    int depth = 0;
    bool list = false;
    // The scan only looks ahead and moves no cursor. It tracks bracket depth from the opening '('
    // and stops at the matching close, at a comma on the top level or at a semicolon. "(1, 2)"
    // hits the comma at depth 1 and is a list; "(1 + 2) * 3" returns to depth 0 first and is an
    // expression.
    for (size_t i = m_at; i < m_tokens.size() && m_tokens[i].kind != Tok::End; ++i) {
        const Tok k = m_tokens[i].kind;
        if (k == Tok::LParen || k == Tok::LBracket)
            ++depth;
        else if (k == Tok::RParen || k == Tok::RBracket) {
            if (--depth == 0)
                break;
        } else if (k == Tok::Comma && depth == 1) {
            list = true;
            break;
        } else if (k == Tok::Semicolon)
            break;
    }
    // A '(' right after the first one also makes a list: "((1, 2))" becomes a one-element list
    // whose element is the list (1, 2).
    if (!list && !(ahead().kind == Tok::LParen))
        return parseExpression();
    // Each element is parsed by this method again, so the rows of a multi-dimensional array become
    // nested ArrayLit nodes.
    auto lit = node(NodeKind::ArrayLit);
    expect(Tok::LParen);
    do
        lit->add(parseConstValue());
    while (accept(Tok::Comma));
    expect(Tok::RParen);
    return lit;
}

void Parser::parseTypeSection(Node& into)
{
    expect(Tok::Type);
    // The section goes on while an identifier follows; a keyword such as begin or var ends it.
    do {
        try {
            // A TypeDecl keeps the new name in text and its definition as its only child.
            auto decl = node(NodeKind::TypeDecl);
            decl->text = expect(Tok::Identifier, "type name").text;
            expect(Tok::Equal);
            // Record and class definitions are refused before parseTypeRef sees them, and the
            // catch below recovers.
            if (at(Tok::Record) || at(Tok::Class))
                fail(QStringLiteral("Records and classes cannot be declared in a script"));
            decl->add(parseTypeRef());
            expect(Tok::Semicolon);
            into.add(std::move(decl));
        } catch (const ParseError&) {
            synchronize();
        }
    } while (at(Tok::Identifier));
}

// One index of an array type: a range ("1..10", "'a'..'z'", "Mon..Fri") or an ordinal type
// (Char, Boolean, an enumeration).
NodePtr Parser::parseIndexType()
{
    // An identifier not followed by '..' names an ordinal type, and '(' opens an enumeration; both
    // go to parseTypeRef. Anything else is a range of two bounds, so "1..10" gives Range(1, 10).
    if ((at(Tok::Identifier) && ahead().kind != Tok::DotDot) || at(Tok::LParen))
        return parseTypeRef();
    auto range = node(NodeKind::Range);
    range->add(parseSimple());
    expect(Tok::DotDot);
    range->add(parseSimple());
    return range;
}

NodePtr Parser::parseTypeRef()
{
    DepthGuard guard(*this);
    // The TypeRef's text tells which form was read (array, set, enum, subrange or the type's
    // name), and its children are the parts of that form.
    auto type = node(NodeKind::TypeRef);
    // packed changes nothing here and is skipped.
    if (isIdent("packed"))
        ++m_at;
    if (accept(Tok::Array)) {
        type->text = QStringLiteral("array");
        // Index types come first and the element type is added last, so "array[1..3, Boolean] of
        // Integer" gives the children Range, TypeRef Boolean and TypeRef Integer. Without
        // brackets, the element type is the only child.
        if (accept(Tok::LBracket)) {
            do
                type->add(parseIndexType());
            while (accept(Tok::Comma));
            expect(Tok::RBracket);
        }
        expect(Tok::Of);
        if (accept(Tok::Const)) { // "array of const"
            type->add(node(NodeKind::TypeRef));
            return type;
        }
        type->add(parseTypeRef());
        return type;
    }
    if (accept(Tok::Set)) {
        expect(Tok::Of);
        type->add(parseTypeRef());
        type->text = QStringLiteral("set");
        return type;
    }
    if (accept(Tok::LParen)) { // an enumeration: its names are constants 0, 1, 2...
        type->text = QStringLiteral("enum");
        do {
            auto name = node(NodeKind::Name);
            name->text = expect(Tok::Identifier, "enumeration member").text;
            type->add(std::move(name));
        } while (accept(Tok::Comma));
        expect(Tok::RParen);
        return type;
    }
    // Any token that is not an identifier, or an identifier followed by '..', starts a subrange.
    // The bounds use parseSimple, so in "x: 1..10 = 5" the '=' is left for the initializer instead
    // of being read as a comparison.
    if (!at(Tok::Identifier) || ahead().kind == Tok::DotDot) { // a subrange: 1..10, 'a'..'z', Mon..Fri
        type->text = QStringLiteral("subrange");
        type->add(parseSimple());
        expect(Tok::DotDot);
        type->add(parseSimple());
        return type;
    }
    // A dotted type name keeps only its last part, as unit names do.
    type->text = expect(Tok::Identifier, "type name").text;
    while (accept(Tok::Dot))
        type->text = expect(Tok::Identifier, "type name").text;
    if (accept(Tok::LBracket)) { // string[20]
        // The length is parsed for its syntax and then dropped; the TypeRef keeps only the name.
        parseExpression();
        expect(Tok::RBracket);
    }
    return type;
}

NodePtr Parser::parseRoutine()
{
    DepthGuard guard(*this); // routines nest
    auto routine = node(NodeKind::Routine);
    // flag marks a function, and the keyword is then skipped unchecked, since both callers come
    // here only at procedure or function.
    routine->flag = at(Tok::Function);
    ++m_at;
    routine->text = expect(Tok::Identifier, "routine name").text;
    // "Name." would begin a method's qualified name, which a script may not declare.
    if (at(Tok::Dot))
        fail(QStringLiteral("Methods cannot be declared in a script"));
    // Params is always the first child and the result TypeRef the second, even when both are
    // empty. Later children (declarations, nested routines, then the body) therefore start at
    // index 2.
    routine->add(at(Tok::LParen) ? parseParams() : node(NodeKind::Params));
    if (routine->flag) {
        if (accept(Tok::Colon))
            routine->add(parseTypeRef());
        else
            routine->add(node(NodeKind::TypeRef));
    } else {
        routine->add(node(NodeKind::TypeRef));
    }
    expect(Tok::Semicolon);
    // Directives that change nothing here (calls are calls), and overload, which lets routines
    // share a name when their parameters differ.
    for (;;) {
        // Each directive needs its own semicolon, so "overload; inline;" takes two rounds.
        if (isIdent("overload")) {
            routine->op = Tok::Plus; // marks an overloaded routine
        } else if (!(isIdent("inline") || isIdent("stdcall") || isIdent("cdecl") || isIdent("register")
                     || isIdent("pascal") || isIdent("safecall"))) {
            break;
        }
        ++m_at;
        expect(Tok::Semicolon);
    }
    // A forward declaration ends here with just its Params and TypeRef children; intValue 1 tells
    // it apart from a routine with a body.
    if (isIdent("forward")) {
        ++m_at;
        expect(Tok::Semicolon);
        routine->intValue = 1; // no body here
        return routine;
    }
    // Local sections may come in any order and repeat before the body.
    for (;;) {
        if (at(Tok::Var)) {
            parseVarSection(*routine);
        } else if (at(Tok::Const)) {
            parseConstSection(*routine);
        } else if (at(Tok::Type)) {
            parseTypeSection(*routine);
        } else if (at(Tok::Procedure) || at(Tok::Function)) {
            routine->add(parseRoutine()); // a nested routine sees the variables of this one
        } else {
            break;
        }
    }
    // The body is always the last child.
    routine->add(parseCompound());
    // The semicolon after the final routine may be missing at the end of input.
    if (!at(Tok::End))
        expect(Tok::Semicolon);
    return routine;
}

NodePtr Parser::parseParams()
{
    // Each group of names sharing a mode and a type becomes one Param node, holding the names,
    // then its TypeRef, then an optional default value.
    auto params = node(NodeKind::Params);
    expect(Tok::LParen);
    // "()" gives an empty Params node.
    if (accept(Tok::RParen))
        return params;
    // Groups are separated by semicolons: "(var a, b: Integer; s: string = 'x')" yields a
    // by-reference Param with names a and b, and a Param for s with a default expression.
    do {
        auto param = node(NodeKind::Param);
        // op is set while the cursor is still on out, before accept consumes it. var and out both
        // set flag to mark a by-reference parameter, while const is read and forgotten.
        if (at(Tok::Out))
            param->op = Tok::Out;
        if (accept(Tok::Var) || accept(Tok::Out))
            param->flag = true;
        else
            accept(Tok::Const);
        do {
            auto name = node(NodeKind::Name);
            name->text = expect(Tok::Identifier, "parameter name").text;
            param->add(std::move(name));
        } while (accept(Tok::Comma));
        // An untyped parameter gets a bare TypeRef, so a TypeRef always follows the names.
        param->add(accept(Tok::Colon) ? parseTypeRef() : node(NodeKind::TypeRef));
        if (accept(Tok::Equal))
            param->add(parseExpression());
        params->add(std::move(param));
    } while (accept(Tok::Semicolon));
    expect(Tok::RParen);
    return params;
}

// ---------------------------------------------------------------------------------------------
// Statements

void Parser::parseStatementList(Node& into, std::initializer_list<Tok> terminators)
{
    // End of input always ends the list as well, so an unterminated block cannot loop forever.
    auto atEnd = [&] {
        for (Tok t : terminators) {
            if (at(t))
                return true;
        }
        return at(Tok::End);
    };
    // The separator is needed between statements but not before a terminator, so both "a; b end"
    // and "a; b; end" parse without an extra Empty node.
    while (!atEnd()) {
        try {
            into.add(parseStatement());
            if (!atEnd())
                expect(Tok::Semicolon);
        } catch (const ParseError&) {
            // After a broken statement, parsing resumes with the next one; a declaration keyword
            // means the block ran into the next routine or section.
            synchronize();
            if (at(Tok::Procedure) || at(Tok::Function) || at(Tok::Var) || at(Tok::Const))
                return; // the block is missing its end; let the caller report it
        }
    }
}

NodePtr Parser::parseStatement()
{
    // Statements nest through compound blocks, if, the loops and try, so each one counts toward
    // the depth limit.
    DepthGuard guard(*this);
    switch (cur().kind) {
    case Tok::Begin:
        return parseCompound();
    case Tok::If:
        return parseIf();
    case Tok::Case:
        return parseCase();
    case Tok::For:
        return parseFor();
    case Tok::While:
        return parseWhile();
    case Tok::Repeat:
        return parseRepeat();
    case Tok::Try:
        return parseTry();
    case Tok::With:
        return parseWith();
    case Tok::Raise: {
        auto r = node(NodeKind::Raise);
        ++m_at;
        // A raise with nothing after it (a re-raise) is recognised by a terminator as the next
        // token.
        if (!at(Tok::Semicolon) && !at(Tok::EndKw) && !at(Tok::Else) && !at(Tok::End) && !at(Tok::Until))
            r->add(parseExpression());
        return r;
    }
    // At a separator or closing keyword the statement is empty and nothing is consumed; the caller
    // then handles the token. Thus "begin ; end" and "if c then else x" hold Empty nodes where
    // statements are missing.
    case Tok::Semicolon:
    case Tok::EndKw:
    case Tok::Until:
    case Tok::Else:
    case Tok::End:
    case Tok::Except:
    case Tok::Finally:
        return node(NodeKind::Empty);
    case Tok::Identifier:
        // exit, break and continue count as statements only when not followed by :=, . or [, so a
        // variable with one of these names can still be assigned or indexed. exit may take its
        // result in brackets, as in exit(0).
        if (ahead().kind != Tok::Assign && ahead().kind != Tok::Dot && ahead().kind != Tok::LBracket) {
            if (isIdent("exit")) {
                auto e = node(NodeKind::Exit);
                ++m_at;
                if (accept(Tok::LParen)) {
                    if (!at(Tok::RParen))
                        e->add(parseExpression());
                    expect(Tok::RParen);
                }
                return e;
            }
            if (isIdent("break") || isIdent("continue")) {
                auto e = node(isIdent("break") ? NodeKind::Break : NodeKind::Continue);
                ++m_at;
                return e;
            }
        }
        break;
    default:
        break;
    }
    // The position is taken before the designator is read, so an assignment is placed at its
    // target's first token.
    const SourcePos pos = cur().pos;
    auto target = parseDesignator();
    if (at(Tok::Assign)) {
        auto assign = std::make_unique<Node>(NodeKind::Assign, pos);
        ++m_at;
        assign->add(std::move(target));
        assign->add(parseExpression());
        return assign;
    }
    // A lone '=' in statement position is reported as a mistyped assignment.
    if (at(Tok::Equal))
        fail(QStringLiteral("':=' expected but '=' found"));
    // Anything else is kept as an expression statement, normally a call such as Foo(1) or a bare
    // routine name.
    auto stmt = std::make_unique<Node>(NodeKind::ExprStmt, pos);
    stmt->add(std::move(target));
    return stmt;
}

NodePtr Parser::parseCompound()
{
    // Statements become the Compound's children in order, and an empty block gives none.
    auto block = node(NodeKind::Compound);
    expect(Tok::Begin);
    parseStatementList(*block, {Tok::EndKw});
    expect(Tok::EndKw);
    return block;
}

NodePtr Parser::parseIf()
{
    // The children are the condition, the then statement and, when present, the else statement.
    auto n = node(NodeKind::If);
    expect(Tok::If);
    n->add(parseExpression());
    expect(Tok::Then);
    // An inner if takes the else first, so in "if a then if b then x else y" the else y belongs to
    // the if b.
    n->add(parseStatement());
    if (accept(Tok::Else))
        n->add(parseStatement());
    return n;
}

NodePtr Parser::parseCase()
{
    auto n = node(NodeKind::Case);
    expect(Tok::Case);
    n->add(parseExpression());
    expect(Tok::Of);
    // Each arm holds a SetLit of its labels, which may be ranges such as 1..3, followed by one
    // statement; the selector is the Case node's first child.
    while (!at(Tok::Else) && !at(Tok::EndKw) && !at(Tok::End)) {
        auto arm = node(NodeKind::CaseArm);
        auto labels = node(NodeKind::SetLit);
        do
            labels->add(parseElement());
        while (accept(Tok::Comma));
        expect(Tok::Colon);
        arm->add(std::move(labels));
        arm->add(parseStatement());
        n->add(std::move(arm));
        // An arm with no semicolon after it must be the last one, so "1: x 2: y" stops after the
        // first arm and then fails where end is expected.
        if (!accept(Tok::Semicolon))
            break;
    }
    // The else part is a statement list running up to end, not a single statement, and flag
    // records that the last child is this catch-all block.
    if (accept(Tok::Else)) {
        n->flag = true;
        auto other = node(NodeKind::Compound);
        parseStatementList(*other, {Tok::EndKw});
        n->add(std::move(other));
    }
    expect(Tok::EndKw);
    return n;
}

NodePtr Parser::parseFor()
{
    auto n = node(NodeKind::For);
    expect(Tok::For);
    // The loop variable is kept as the node's text, not as a child.
    n->text = expect(Tok::Identifier, "loop variable").text;
    if (accept(Tok::In)) {
        // for x in collection do: the characters of a text, the elements of an array, the
        // members of a set.
        n->kind = NodeKind::ForIn;
        // A ForIn node has two children: the collection and the body.
        n->add(parseExpression());
        expect(Tok::Do);
        n->add(parseStatement());
        return n;
    }
    expect(Tok::Assign);
    // A counting loop has three children (start, limit, body), with flag set for downto.
    n->add(parseExpression());
    if (accept(Tok::Downto))
        n->flag = true;
    else
        expect(Tok::To, "'to' or 'downto'");
    n->add(parseExpression());
    expect(Tok::Do);
    n->add(parseStatement());
    return n;
}

NodePtr Parser::parseWhile()
{
    auto n = node(NodeKind::While);
    expect(Tok::While);
    n->add(parseExpression());
    expect(Tok::Do);
    n->add(parseStatement());
    return n;
}

NodePtr Parser::parseRepeat()
{
    auto n = node(NodeKind::Repeat);
    expect(Tok::Repeat);
    auto body = node(NodeKind::Compound);
    // Like a begin block, repeat takes several statements; the Repeat node holds them as one
    // Compound followed by the until condition.
    parseStatementList(*body, {Tok::Until});
    n->add(std::move(body));
    expect(Tok::Until);
    n->add(parseExpression());
    return n;
}

NodePtr Parser::parseTry()
{
    // The position is read before try is consumed, because which of the two node kinds to create
    // is known only later.
    const SourcePos pos = cur().pos;
    expect(Tok::Try);
    auto body = node(NodeKind::Compound);
    // The protected statements run up to except or finally; a TryFinally node's children are this
    // body and the finally block.
    parseStatementList(*body, {Tok::Except, Tok::Finally});
    if (accept(Tok::Finally)) {
        auto n = std::make_unique<Node>(NodeKind::TryFinally, pos);
        n->add(std::move(body));
        auto fin = node(NodeKind::Compound);
        parseStatementList(*fin, {Tok::EndKw});
        n->add(std::move(fin));
        expect(Tok::EndKw);
        return n;
    }
    expect(Tok::Except, "'except' or 'finally'");
    auto n = std::make_unique<Node>(NodeKind::TryExcept, pos);
    n->add(std::move(body));
    // With handlers, each ExceptOn holds the class Name and the handler statement; in "on E:
    // Exception do" the variable E goes into the handler's text. flag is set here only when an
    // else block follows as the last child.
    if (isIdent("on")) {
        while (isIdent("on")) {
            auto handler = node(NodeKind::ExceptOn);
            ++m_at;
            auto cls = node(NodeKind::Name);
            cls->text = expect(Tok::Identifier, "exception class").text;
            if (accept(Tok::Colon)) {
                handler->text = cls->text;
                cls = node(NodeKind::Name);
                cls->text = expect(Tok::Identifier, "exception class").text;
            }
            expect(Tok::Do);
            handler->add(std::move(cls));
            handler->add(parseStatement());
            n->add(std::move(handler));
            // A missing semicolon after a handler ends the handler list.
            if (!accept(Tok::Semicolon))
                break;
        }
        if (accept(Tok::Else)) {
            n->flag = true;
            auto other = node(NodeKind::Compound);
            parseStatementList(*other, {Tok::EndKw});
            n->add(std::move(other));
        }
    } else {
        // A bare except part handles every exception.
        n->flag = true;
        auto other = node(NodeKind::Compound);
        parseStatementList(*other, {Tok::EndKw});
        n->add(std::move(other));
    }
    expect(Tok::EndKw);
    return n;
}

NodePtr Parser::parseWith()
{
    auto n = node(NodeKind::With);
    expect(Tok::With);
    // Each designator becomes a child, and the body is always the last one.
    do
        n->add(parseDesignator());
    while (accept(Tok::Comma));
    expect(Tok::Do);
    n->add(parseStatement());
    return n;
}

// ---------------------------------------------------------------------------------------------
// Expressions

namespace {

// The three levels of binary operators, loosest first: relational, adding, multiplying.
bool isRelationalOperator(Tok kind)
{
    // Comparisons bind loosest, so "a = 1 and b = 2" reads as (a = (1 and b)) = 2; the tests must
    // be bracketed as (a = 1) and (b = 2).
    switch (kind) {
    case Tok::Equal:
    case Tok::NotEqual:
    case Tok::Less:
    case Tok::LessEqual:
    case Tok::Greater:
    case Tok::GreaterEqual:
    case Tok::In:
    case Tok::Is:
        return true;
    default:
        return false;
    }
}

bool isAddingOperator(Tok kind)
{
    switch (kind) {
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Or:
    case Tok::Xor:
        return true;
    default:
        return false;
    }
}

bool isMultiplyingOperator(Tok kind)
{
    switch (kind) {
    case Tok::Star:
    case Tok::Slash:
    case Tok::Div:
    case Tok::Mod:
    case Tok::And:
    case Tok::Shl:
    case Tok::Shr:
    // as binds like a multiplication, so in "a + x as T" the cast applies to x alone.
    case Tok::As:
        return true;
    default:
        return false;
    }
}

} // namespace

// A case label or set member: one value, or a range "low..high".
NodePtr Parser::parseElement()
{
    // The low value is a full expression; a following '..' turns the pair into a Range placed at
    // the low value's position.
    auto low = parseExpression();
    if (!at(Tok::DotDot))
        return low;
    auto range = std::make_unique<Node>(NodeKind::Range, low->pos);
    ++m_at;
    range->add(std::move(low));
    range->add(parseExpression());
    return range;
}

// One level of left-associative binary operators over operands of the next tighter level.
NodePtr Parser::parseBinaryChain(bool (*isOperator)(Tok), NodePtr (Parser::*operand)())
{
    DepthGuard guard(*this);
    // The loop folds to the left: "1 - 2 - 3" becomes Binary(-, Binary(-, 1, 2), 3).
    auto left = (this->*operand)();
    while (isOperator(cur().kind)) {
        guard.step(); // a long chain of operators is as deep a tree as nested brackets
        auto b = node(NodeKind::Binary);
        // op holds the operator's token kind, and the cursor then moves past it.
        b->op = cur().kind;
        ++m_at;
        b->add(std::move(left));
        b->add((this->*operand)());
        left = std::move(b);
    }
    return left;
}

NodePtr Parser::parseExpression()
{
    // A chain of comparisons such as "a < b < c" is accepted and folds as (a < b) < c.
    return parseBinaryChain(isRelationalOperator, &Parser::parseSimple);
}

NodePtr Parser::parseSimple()
{
    return parseBinaryChain(isAddingOperator, &Parser::parseTerm);
}

NodePtr Parser::parseTerm()
{
    return parseBinaryChain(isMultiplyingOperator, &Parser::parseFactor);
}

NodePtr Parser::parseFactor()
{
    // Unary operators and brackets recurse through here, so "- - - x" and deep brackets both count
    // toward the depth limit.
    DepthGuard guard(*this);
    switch (cur().kind) {
    case Tok::Integer: {
        auto n = node(NodeKind::IntLit);
        // Literal values are taken as the lexer computed them.
        n->intValue = cur().intValue;
        ++m_at;
        return n;
    }
    case Tok::Float: {
        auto n = node(NodeKind::FloatLit);
        n->floatValue = cur().floatValue;
        ++m_at;
        return n;
    }
    case Tok::String: {
        auto n = node(NodeKind::StrLit);
        n->text = cur().text;
        ++m_at;
        return n;
    }
    case Tok::Nil: {
        auto n = node(NodeKind::NilLit);
        ++m_at;
        return n;
    }
    case Tok::LParen: {
        // A bracketed expression returns its inner node; no node for the brackets is kept.
        ++m_at;
        auto e = parseExpression();
        expect(Tok::RParen);
        // A parenthesised value can go on as a designator: (Sender as TButton).Caption
        while (at(Tok::Dot) || at(Tok::LBracket)) {
            if (accept(Tok::Dot)) {
                auto m = node(NodeKind::Member);
                m->text = expect(Tok::Identifier, "member name").text;
                m->add(std::move(e));
                e = std::move(m);
            } else {
                auto ix = node(NodeKind::Index);
                ++m_at;
                ix->add(std::move(e));
                do
                    ix->add(parseExpression());
                while (accept(Tok::Comma));
                expect(Tok::RBracket);
                e = std::move(ix);
            }
        }
        return e;
    }
    case Tok::Not:
    case Tok::Minus:
    case Tok::Plus: {
        auto u = node(NodeKind::Unary);
        u->op = cur().kind;
        ++m_at;
        // The operand is a single factor, so "-x * y" is (-x) * y and "not a = b" is (not a) = b.
        u->add(parseFactor());
        return u;
    }
    case Tok::At:
        ++m_at; // addresses are not values here; '@Routine' means the routine
        return parseDesignator();
    case Tok::LBracket:
        return parseSetLiteral();
    case Tok::Identifier:
        return parseDesignator();
    default:
        // fail always throws, so control never reaches the end of the function without returning a
        // node.
        fail(QStringLiteral("Expression expected but %1 found")
                 .arg(at(Tok::Invalid) ? QStringLiteral("'%1'").arg(cur().text) : tokenName(cur().kind)));
    }
}

NodePtr Parser::parseSetLiteral()
{
    auto set = node(NodeKind::SetLit);
    expect(Tok::LBracket);
    // "[]" is the empty set, and elements may be ranges, as in [1..3, 7].
    if (accept(Tok::RBracket))
        return set;
    do
        set->add(parseElement());
    while (accept(Tok::Comma));
    expect(Tok::RBracket);
    return set;
}

NodePtr Parser::parseDesignator()
{
    DepthGuard guard(*this);
    // A designator must start with an identifier; inherited is refused by name to give a clearer
    // message.
    if (at(Tok::Inherited))
        fail(QStringLiteral("'inherited' cannot be used in a script"));
    auto e = node(NodeKind::Name);
    e->text = expect(Tok::Identifier).text;
    for (;;) {
        // Each link deepens the tree and steps the guard, so a long chain such as a.b.c is bounded
        // like nested brackets.
        if (at(Tok::Dot) || at(Tok::LBracket) || at(Tok::LParen))
            guard.step();
        // Every link of a chain is placed where the chain starts, which is where an error in it
        // is reported.
        if (at(Tok::Dot)) {
            auto m = std::make_unique<Node>(NodeKind::Member, e->pos);
            ++m_at;
            m->text = expect(Tok::Identifier, "member name").text;
            m->add(std::move(e));
            e = std::move(m);
        } else if (at(Tok::LBracket)) {
            auto ix = std::make_unique<Node>(NodeKind::Index, e->pos);
            ++m_at;
            ix->add(std::move(e));
            do
                ix->add(parseExpression());
            while (accept(Tok::Comma));
            expect(Tok::RBracket);
            e = std::move(ix);
        } else if (at(Tok::LParen)) {
            auto call = node(NodeKind::Call);
            // flag marks a call written with brackets; the callee is the first child and the
            // arguments follow it.
            call->flag = true;
            call->pos = e->pos;
            ++m_at;
            // Write, WriteLn and Str take field widths: x:8 and x:8:2.
            const bool fields = e->kind == NodeKind::Name
                                && (e->text.compare(QLatin1String("write"), Qt::CaseInsensitive) == 0
                                    || e->text.compare(QLatin1String("writeln"), Qt::CaseInsensitive) == 0
                                    || e->text.compare(QLatin1String("str"), Qt::CaseInsensitive) == 0
                                    || e->text.compare(QLatin1String("writestr"), Qt::CaseInsensitive) == 0);
            call->add(std::move(e));
            if (!at(Tok::RParen)) {
                do {
                    auto arg = parseExpression();
                    // "x:8:2" becomes Field(x, 8, 2): the node holds the value and at most two
                    // widths.
                    if (fields && at(Tok::Colon)) {
                        auto field = std::make_unique<Node>(NodeKind::Field, arg->pos);
                        field->add(std::move(arg));
                        while (accept(Tok::Colon) && field->kids.size() < 3)
                            field->add(parseExpression());
                        arg = std::move(field);
                    }
                    call->add(std::move(arg));
                } while (accept(Tok::Comma));
            }
            expect(Tok::RParen);
            e = std::move(call);
        } else if (at(Tok::Caret)) {
            ++m_at; // dereference: objects are references already
        } else {
            // Any other token ends the chain and is left for the caller.
            return e;
        }
    }
}

} // namespace Script
