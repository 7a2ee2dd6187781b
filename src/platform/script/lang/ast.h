#pragma once

#include "platform/script/lang/diagnostics.h"
#include "platform/script/lang/lexer.h"

#include <memory>
#include <vector>

namespace Script {

// The kinds of syntax node. One node type serves them all: the kind says which fields count and
// what the children are (listed beside each kind), which keeps the tree small and the parser and
// compiler easy to read side by side.
enum class NodeKind : unsigned char {
    // Expressions
    IntLit,   // intValue
    FloatLit, // floatValue
    StrLit,   // text
    NilLit,
    Name,   // text: an identifier
    Member, // text: member name; [object]
    Index,  // [base, index...]
    Call,   // [callee, arg...]; flag: written with parentheses
    Unary,  // op; [operand]
    Binary, // op; [left, right]
    SetLit, // [element or Range...]
    Range,  // [low, high]
    // Statements
    Compound,   // [statement...]
    Assign,     // [target, value]
    ExprStmt,   // [call or name]
    If,         // [condition, then, else?]
    Case,       // [selector, CaseArm..., Compound else?]; flag: has else
    CaseArm,    // [SetLit labels, statement]
    For,        // text: variable; [from, to, body]; flag: downto
    ForIn,      // text: variable; [collection, body]
    While,      // [condition, body]
    Repeat,     // [Compound body, condition]
    TryExcept,  // [Compound body, ExceptOn..., Compound else?]; flag: has else
    ExceptOn,   // text: variable (may be empty); [Name class, statement]
    TryFinally, // [Compound body, Compound finally]
    Raise,      // [exception?]
    With,       // [object..., body]
    Exit,       // [result?]
    Break,
    Continue,
    Empty,
    // Declarations
    Program,   // [Uses?, declaration..., statements as they come]
    Uses,      // [Name...]
    VarDecl,   // [Name..., TypeRef?, init?]
    ConstDecl, // text: name; [TypeRef?, value]
    Routine,   // text: name; flag: function; [Params, TypeRef? result, VarDecl/ConstDecl..., Compound body?]
    Params,    // [Param...]
    Param,     // flag: by reference (op Out: an out parameter); [Name..., TypeRef?, default?]
    TypeRef,   // text: type name ("Integer"), or "array": [index Range or TypeRef..., element TypeRef]
               // (only the element for an open or dynamic array), "set": [base TypeRef],
               // "enum": [Name...], "subrange": [low, high]
    TypeDecl,  // text: name; [TypeRef]
    ArrayLit,  // [element...]: the value list of a typed constant array, (1, 2, 3)
    Field,     // [value, width, decimals?]: an argument of Write, WriteLn or Str written x:n:d
};

// A node of the syntax tree; what its fields mean depends on its kind.
struct Node {
    NodeKind kind;
    SourcePos pos;
    Tok op = Tok::End;
    bool flag = false;
    QString text;
    qint64 intValue = 0;
    double floatValue = 0;
    std::vector<std::unique_ptr<Node>> kids;

    Node(NodeKind k, SourcePos p) : kind(k), pos(p) {}
    Node* kid(size_t i) const { return i < kids.size() ? kids[i].get() : nullptr; }
    Node* add(std::unique_ptr<Node> n)
    {
        kids.push_back(std::move(n));
        return kids.back().get();
    }
};

using NodePtr = std::unique_ptr<Node>;

} // namespace Script
