#pragma once

// The evaluator: a tree of nodes that the compiler builds from the syntax tree, with every name
// already resolved to a slot, a routine or a constant. Each node evaluates itself; integer
// expressions over typed variables have fast paths (evalInt, evalBool) that avoid building
// variant values, which is what keeps arithmetic loops within a small factor of native code.

#include "platform/script/lang/lexer.h"
#include "platform/script/lang/library.h"
#include "platform/script/lang/runtime.h"

#include <memory>
#include <vector>

namespace Script {

// What a frame of a running routine sees.
struct Frame {
    Value* locals;
    Value* globals;
    Runtime* rt;            // the run it belongs to
    Frame* outer = nullptr; // the frame of the enclosing routine, for a nested routine
};

enum class Flow : unsigned char {
    Normal,
    Break,
    Continue,
    Exit
};

// Static type of an expression or variable, where the declaration tells it. Char is a string of
// one character that starts as #0; Date holds TDateTime values; Set starts as the empty set.
enum class SType : unsigned char {
    Any,
    Int,
    Float,
    Str,
    Bool,
    Char,
    Date,
    Set
};

// Initial value and conversion rule of a variable.
struct VarInit {
    SType type = SType::Any;
    bool isArray = false;
    bool isStatic = false;  // array[low..high]
    bool charIndex = false; // array[Char] or array['a'..'z']: indexed by characters
    qint64 low = 0, high = -1;
    std::shared_ptr<const VarInit> element; // what each element of an array starts as
};
Value initialValue(const VarInit& init);
// An assigned value in the form a typed variable holds (an Integer variable holds integers).
Value coerce(const Value& value, SType type);

// An expression the compiler built: evaluated in a frame, assignable when it names a place.
struct Expr {
    SourcePos pos;
    SType type = SType::Any;
    virtual ~Expr() = default;
    virtual Value eval(Frame& f) = 0;
    virtual qint64 evalInt(Frame& f) { return eval(f).toInteger(); }
    virtual bool evalBool(Frame& f) { return eval(f).toBoolean(); }
    // Something a value can be stored into (a variable, a property, an element).
    virtual bool isLValue() const { return false; }
    virtual void assign(Frame& f, const Value& value) {}
};
using ExprPtr = std::unique_ptr<Expr>;

// A statement the compiler built; running it tells how control leaves it.
struct Stmt {
    SourcePos pos;
    virtual ~Stmt() = default;
    virtual Flow exec(Frame& f) = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;

// Runs a statement, turning a failed conversion into a script error at its line. Inline, since
// every statement of every loop passes here: the handler costs nothing until something throws.
[[noreturn]] void conversionFailed(const Stmt* s, Frame& f, const ConversionError& e);
inline Flow execStatement(Stmt* s, Frame& f)
{
    try {
        return s->exec(f);
    } catch (const ConversionError& e) {
        conversionFailed(s, f, e);
    }
}

// A compiled procedure or function with its slots for parameters and locals.
struct ScriptRoutine {
    QString name;
    SourcePos pos;
    bool isFunction = false;
    bool hasBody = false;
    int paramCount = 0;
    std::vector<bool> byRef;       // per parameter
    std::vector<ExprPtr> defaults; // per parameter, null when it has none
    std::vector<bool> openArray;   // per parameter: `array of T`, indexed from 0 whatever the caller's bounds
    std::vector<bool> out;         // per parameter: `out`, by reference but starting as its type's initial value
    bool hasOpenArray = false;
    bool hasByRef = false;
    bool hasOut = false;
    std::vector<VarInit> slots; // parameters, then Result (functions), then locals and temporaries
    int resultSlot = -1;
    // What the slots past the parameters start as, made once: a call copies them (arrays,
    // which each call makes afresh, are marked).
    std::vector<Value> startValues;
    std::vector<bool> startsAsArray;
    bool hasArrayLocals = false;
    std::vector<SType> paramTypes; // the declared type of each parameter, side by side
    // Every slot is an Integer, a real, a Boolean or a TDateTime (and there are few): such a slot
    // never holds a text or a heap part, since every store into it converts, so a frame of them
    // is made by plain stores and dropped without a look.
    bool scalarFrame = false;
    int level = 1; // 1 at the top of the script, 2 nested in such a routine...
    bool overloaded = false;
    ScriptRoutine* nextOverload = nullptr; // the next routine of the same name
    StmtPtr body;
    Stmt* entry = nullptr; // what a call runs: the body, or its only statement
};

// The slots of a running routine's frame, made in place one after another: on the machine stack
// for the usual few, on the heap past that. Only the slots made so far are dropped, so an
// argument that fails halfway leaves nothing behind.
class FrameSlots
{
public:
    explicit FrameSlots(size_t count)
        : m_values(count <= kInline ? reinterpret_cast<Value*>(m_inline)
                                    : static_cast<Value*>(::operator new(sizeof(Value) * count)))
    {
    }
    FrameSlots(const FrameSlots&) = delete;
    FrameSlots& operator=(const FrameSlots&) = delete;
    ~FrameSlots()
    {
        for (size_t i = 0; i < m_made; ++i)
            m_values[i].~Value();
        if (m_values != reinterpret_cast<Value*>(m_inline))
            ::operator delete(m_values);
    }
    template <typename... A> void add(A&&... args)
    {
        new (m_values + m_made) Value(std::forward<A>(args)...);
        ++m_made;
    }
    Value* data() { return m_values; }
    Value& operator[](size_t i) { return m_values[i]; }

    static constexpr size_t kInline = 16;

private:
    alignas(Value) unsigned char m_inline[kInline * sizeof(Value)];
    Value* m_values;
    size_t m_made = 0;
};

// A compiled script: its routines, its globals and its main block.
struct Program {
    std::vector<std::unique_ptr<ScriptRoutine>> routines;
    QHash<QString, ScriptRoutine*> byName; // lower-cased
    std::vector<VarInit> globalInit;
    std::vector<Value> globals;
    std::vector<std::unique_ptr<ScriptRoutine>> nested; // routines declared inside routines, overloads
    std::unique_ptr<ScriptRoutine> main;                // the main block, with its temporaries as locals
};

// Calls a script routine with evaluated arguments; by-reference arguments are left in `args`.
// `outer` is the frame of the routine a nested routine sits in (null for the others).
Value callRoutine(Frame& caller, const ScriptRoutine& routine, ArgList& args, SourcePos pos, Frame* outer = nullptr);

// Members of objects and classes, in the order the language looks for them: exception data,
// declared read-only properties and methods, then the host.
bool tryGetMember(Frame& f, const Value& object, const QString& name, Value& out, SourcePos pos);
Value getMember(Frame& f, const Value& object, const QString& name, SourcePos pos);
bool trySetMember(Frame& f, const Value& object, const QString& name, const Value& value, SourcePos pos);
bool tryCallMember(Frame& f, const Value& object, const QString& name, ArgList& args, quint64& byRef, Value& result,
                   SourcePos pos);

// Operators on variants.
Value binaryOp(Frame& f, SourcePos pos, Tok op, const Value& a, const Value& b);
Value unaryOp(Frame& f, SourcePos pos, Tok op, const Value& a);
bool valuesEqual(const Value& a, const Value& b);

// --- Nodes the compiler builds ---

// A constant value.
struct ConstExpr : Expr {
    Value value;
    explicit ConstExpr(Value v);
    Value eval(Frame&) override { return value; }
    qint64 evalInt(Frame& f) override { return value.isInteger() ? value.rawInt() : Expr::evalInt(f); }
};

// A local variable or parameter of the running routine.
struct LocalExpr : Expr {
    int slot;
    LocalExpr(int s, SType t) : slot(s) { type = t; }
    Value eval(Frame& f) override { return f.locals[slot]; }
    qint64 evalInt(Frame& f) override
    {
        return type == SType::Int ? f.locals[slot].rawInt() : f.locals[slot].toInteger();
    }
    bool evalBool(Frame& f) override { return f.locals[slot].toBoolean(); }
    bool isLValue() const override { return true; }
    void assign(Frame& f, const Value& v) override { f.locals[slot] = type == SType::Any ? v : coerce(v, type); }
};

// A global variable of the script.
struct GlobalExpr : Expr {
    int slot;
    GlobalExpr(int s, SType t) : slot(s) { type = t; }
    Value eval(Frame& f) override { return f.globals[slot]; }
    qint64 evalInt(Frame& f) override
    {
        return type == SType::Int ? f.globals[slot].rawInt() : f.globals[slot].toInteger();
    }
    bool isLValue() const override { return true; }
    void assign(Frame& f, const Value& v) override { f.globals[slot] = type == SType::Any ? v : coerce(v, type); }
};

// A variable of an enclosing routine, seen from a routine nested in it.
struct OuterLocalExpr : Expr {
    int hops; // frames to go out
    int slot;
    OuterLocalExpr(int h, int s, SType t) : hops(h), slot(s) { type = t; }
    Value& place(Frame& f) const
    {
        Frame* fr = &f;
        for (int i = 0; i < hops; ++i)
            fr = fr->outer;
        return fr->locals[slot];
    }
    Value eval(Frame& f) override { return place(f); }
    bool isLValue() const override { return true; }
    void assign(Frame& f, const Value& v) override { place(f) = type == SType::Any ? v : coerce(v, type); }
};

// A variable a library keeps (DecimalSeparator).
struct LibraryVarExpr : Expr {
    const NativeVariable* variable;
    explicit LibraryVarExpr(const NativeVariable* v) : variable(v) {}
    Value eval(Frame&) override { return variable->get(); }
    bool isLValue() const override { return bool(variable->set); }
    void assign(Frame&, const Value& v) override { variable->set(v); }
};

// An argument of Write written with a field width (x:8) and decimals (x:8:2), as its text.
struct FieldExpr : Expr {
    ExprPtr value, width, decimals;
    Value eval(Frame& f) override;
};

// An operand of integer arithmetic: a typed variable or a constant is read in place, anything
// else through its node.
struct IntOperand {
    enum class Kind : unsigned char {
        Local,
        Global,
        Constant,
        Node
    } kind = Kind::Node;
    int slot = 0;
    qint64 constant = 0;
    Expr* node = nullptr;

    explicit IntOperand(Expr* e);
    qint64 get(Frame& f) const
    {
        switch (kind) {
        case Kind::Local:
            return f.locals[slot].rawInt();
        case Kind::Global:
            return f.globals[slot].rawInt();
        case Kind::Constant:
            return constant;
        case Kind::Node:
            break;
        }
        return node->evalInt(f);
    }
};

// Integer arithmetic and comparisons over integer operands.
struct IntBinaryExpr : Expr {
    Tok op;
    ExprPtr left, right;
    IntOperand l, r;
    IntBinaryExpr(Tok o, ExprPtr l, ExprPtr r);
    Value eval(Frame& f) override;
    qint64 evalInt(Frame& f) override;
    bool evalBool(Frame& f) override;
};

// Integer arithmetic or a comparison over two integer expressions, as a node made for the
// operator and the kinds of its operands (+, -, * and comparisons; the rest an IntBinaryExpr).
ExprPtr makeIntBinary(Tok op, ExprPtr left, ExprPtr right);

// An operator on two operands of any type.
struct BinaryExpr : Expr {
    Tok op;
    ExprPtr left, right;
    bool shortCircuit = true;
    BinaryExpr(Tok o, ExprPtr l, ExprPtr r) : op(o), left(std::move(l)), right(std::move(r)) {}
    Value eval(Frame& f) override;
};

// An operator on one operand (not, unary minus).
struct UnaryExpr : Expr {
    Tok op;
    ExprPtr operand;
    UnaryExpr(Tok o, ExprPtr e) : op(o), operand(std::move(e)) {}
    Value eval(Frame& f) override { return unaryOp(f, pos, op, operand->eval(f)); }
};

// A set constructor: [a, b..c].
struct SetExpr : Expr {
    // A single element or a range of the set.
    struct Element {
        ExprPtr low, high; // high null for a single element
    };
    std::vector<Element> elements;
    bool hasRange = false;
    Value eval(Frame& f) override;
};

// A name the compiler did not know, looked up among the host's globals when it runs.
struct DynamicGlobalExpr : Expr {
    QString name;
    Value eval(Frame& f) override;
};

// object.name: a property or field of an object.
struct MemberExpr : Expr {
    ExprPtr object;
    QString name;
    Value eval(Frame& f) override { return getMember(f, object->eval(f), name, pos); }
    bool isLValue() const override { return true; }
    void assign(Frame& f, const Value& v) override;
};

// base[index, ...]: an element of an array, a string or an indexed property.
struct IndexExpr : Expr {
    ExprPtr base;
    std::vector<ExprPtr> index;
    Value eval(Frame& f) override;
    bool isLValue() const override { return true; }
    void assign(Frame& f, const Value& v) override;
};

// Arguments of a call with the places by-reference results go back to.
struct CallArgs {
    std::vector<ExprPtr> exprs;
    void evaluate(Frame& f, ArgList& out) const;
    void writeBack(Frame& f, const ArgList& values, quint64 byRef) const;
};

// A call of a routine of the script.
struct ScriptCallExpr : Expr {
    const ScriptRoutine* routine;
    int hops = -1; // for a nested routine: frames from the caller's out to the routine's enclosing one
    // Every parameter given and none by reference or an open array: the arguments go straight
    // into the callee's frame (the common call, kept cheap).
    bool direct = false;
    // Direct, and every parameter an Integer given an integer expression: the arguments are
    // read as integers in place (a typed variable or a constant needs no node at all). A direct
    // call of a routine with a frame of numbers (`scalarFrame`) makes that frame in place.
    bool intCall = false;
    std::vector<IntOperand> intArgs;
    CallArgs args;
    Value eval(Frame& f) override;
    qint64 evalInt(Frame& f) override;

private:
    Value callDirect(Frame& f);
    Value callScalar(Frame& f);
    // The enclosing routine's frame a nested routine is called with; null for a routine at the top.
    Frame* outerFrame(Frame& f) const;
};

// A call of a routine a library registered.
struct NativeCallExpr : Expr {
    const NativeRoutine* routine;
    CallArgs args;
    Value eval(Frame& f) override;
};

// SetLength(v, n1, n2...): a dynamic array resized in each dimension given, or a text cut or
// padded to n1 characters. New elements start as `element` says (variants when it is null); an
// untyped variable that holds nothing becomes an array.
void resizeValue(Runtime& rt, Value& v, const qint64* lengths, size_t count, const VarInit* element);

// SetLength on a variable whose declared type tells what its new elements start as.
struct SetLengthExpr : Expr {
    ExprPtr target;
    std::vector<ExprPtr> lengths;
    std::shared_ptr<const VarInit> element; // null for a text or an untyped variable
    Value eval(Frame& f) override;
};

// object.name(args): a method of an object.
struct MethodCallExpr : Expr {
    ExprPtr object;
    QString name;
    CallArgs args;
    Value eval(Frame& f) override;
};

// A name inside `with`: a member of a with-object when one has it, else what it means outside.
struct WithNameExpr : Expr {
    QString name;
    std::vector<int> withSlots; // innermost first
    ExprPtr outer;              // null when the name means nothing outside
    CallArgs args;              // for a call written with parentheses
    bool isCall = false;
    Value eval(Frame& f) override;
    bool isLValue() const override { return !isCall; }
    void assign(Frame& f, const Value& v) override;
};

// TButton(Sender): checks the class (nil passes); Integer(x), string(x): conversions. Between
// ordinal types a cast keeps the ordinal: Integer(True) is 1, Char(65) 'A', Boolean(256) False
// (the low byte).
struct CastExpr : Expr {
    ExprPtr operand;
    const ClassInfo* cls = nullptr;
    SType to = SType::Any;
    bool operandIsChar = false; // Integer('A') is 65, not a conversion of a text
    quint64 boolMask = 0xFF;    // the bits a Boolean cast looks at (WordBool, LongBool wider)
    Value eval(Frame& f) override;
};

// --- Statements ---

// An expression run for its effect (a call).
struct ExprStmt : Stmt {
    ExprPtr expr;
    Flow exec(Frame& f) override
    {
        expr->eval(f);
        return Flow::Normal;
    }
};

// target := value.
struct AssignStmt : Stmt {
    ExprPtr target, value;
    Flow exec(Frame& f) override
    {
        target->assign(f, value->eval(f));
        return Flow::Normal;
    }
};

// An Integer variable := an integer expression (a global one, or a local of the running routine).
template <bool Global> struct AssignIntStmt final : Stmt {
    int slot;
    ExprPtr value;
    Flow exec(Frame& f) override
    {
        (Global ? f.globals : f.locals)[slot].setRawInt(value->evalInt(f));
        return Flow::Normal;
    }
};

// s := s + expr on a variable: appends in place instead of copying the text each turn, which
// keeps string-building loops linear.
struct AppendStmt : Stmt {
    bool global;
    int slot;
    SType varType;
    ExprPtr tail;
    Flow exec(Frame& f) override
    {
        Value& v = (global ? f.globals : f.locals)[slot];
        const Value t = tail->eval(f);
        if (v.isString()) {
            v.appendRawString(t.isString() ? t.rawString() : t.toString());
            return Flow::Normal;
        }
        const Value sum = binaryOp(f, pos, Tok::Plus, v, t);
        v = varType == SType::Any ? sum : coerce(sum, varType);
        return Flow::Normal;
    }
};

// begin ... end.
struct BlockStmt : Stmt {
    std::vector<StmtPtr> body;
    Flow exec(Frame& f) override;
};

// if ... then ... else.
struct IfStmt : Stmt {
    ExprPtr condition;
    StmtPtr then, otherwise;
    Flow exec(Frame& f) override;
};

// case ... of with its arms and else part.
struct CaseStmt : Stmt {
    ExprPtr selector;
    // The labels of one arm and the statement they choose.
    struct Arm {
        std::vector<std::pair<Value, Value>> labels; // low, high (equal for a single value)
        StmtPtr body;
    };
    std::vector<Arm> arms;
    StmtPtr otherwise;
    Flow exec(Frame& f) override;
};

// for ... to/downto ... do on a variable.
struct ForStmt : Stmt {
    bool global;
    int slot;
    SType varType;
    bool downto;
    ExprPtr from, to;
    StmtPtr body;
    Flow exec(Frame& f) override;
};

// The list of values that starts a variable (var A: array[0..2] of T = (...)): a fresh copy at
// every start, so a routine's local begins each call as declared.
struct ArrayStartExpr : Expr {
    Value value;
    Value eval(Frame& f) override;
};

// for x in collection do: the collection is read once, then each character, element or set
// member is stored into the loop variable in turn.
struct ForInStmt : Stmt {
    ExprPtr variable;
    ExprPtr collection;
    bool setLiteral = false; // [3, 1, 2] is a set here: its members in order, once each
    StmtPtr body;
    Flow exec(Frame& f) override;
};

// while ... do.
struct WhileStmt : Stmt {
    ExprPtr condition;
    StmtPtr body;
    Flow exec(Frame& f) override;
};

// repeat ... until.
struct RepeatStmt : Stmt {
    StmtPtr body;
    ExprPtr condition;
    Flow exec(Frame& f) override;
};

// try ... except with its on-handlers.
struct TryExceptStmt : Stmt {
    StmtPtr body;
    // on E: Class do ...: the class it catches and the variable that holds the exception.
    struct Handler {
        const ClassInfo* cls;
        int slot; // -1 without a variable
        StmtPtr body;
    };
    std::vector<Handler> handlers;
    StmtPtr otherwise; // also a bare except part
    bool hasOtherwise = false;
    Flow exec(Frame& f) override;
};

// try ... finally.
struct TryFinallyStmt : Stmt {
    StmtPtr body, finally;
    Flow exec(Frame& f) override;
};

// raise, with or without an exception.
struct RaiseStmt : Stmt {
    ExprPtr exception; // null: raise the exception being handled again
    Flow exec(Frame& f) override;
};

// with ... do: the objects whose members the body names bare.
struct WithStmt : Stmt {
    std::vector<std::pair<int, ExprPtr>> objects; // slot, value
    StmtPtr body;
    Flow exec(Frame& f) override;
};

// exit, with the function's result when one is given.
struct ExitStmt : Stmt {
    int resultSlot = -1;
    ExprPtr result;
    Flow exec(Frame& f) override;
};

// break and continue.
struct JumpStmt : Stmt {
    Flow flow;
    explicit JumpStmt(Flow fl) : flow(fl) {}
    Flow exec(Frame&) override { return flow; }
};

// A statement that does nothing (a lone semicolon).
struct EmptyStmt : Stmt {
    Flow exec(Frame&) override { return Flow::Normal; }
};

} // namespace Script
