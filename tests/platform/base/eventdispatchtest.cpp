#include "platform/base/component.h"
#include "platform/base/eventdispatch.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Handlers written in C++, in the shapes event properties use.
class Handlers : public QObject
{
    Q_OBJECT

public:
    QStringList calls;

    Q_INVOKABLE void Plain(QObject* sender) { calls << QStringLiteral("Plain ") + sender->objectName(); }
    // The sender declared with its own class.
    Q_INVOKABLE void Typed(TComponent* sender) { calls << QStringLiteral("Typed ") + sender->objectName(); }
    Q_INVOKABLE void Values(QObject*, qint32 col, QString text) { calls << QStringLiteral("%1 %2").arg(col).arg(text); }
    Q_INVOKABLE void Refuse(QObject*, qint32, bool& allow) { allow = false; }
    Q_INVOKABLE void RefusePointer(QObject*, bool* allow) { *allow = false; }
    Q_INVOKABLE void Fails(QObject*) { throw std::runtime_error("handler failed"); }
};

// A stand-in for the script engine: it knows routines by name and writes by-reference arguments.
class ScriptInvoker : public TEventInvoker
{
public:
    QStringList routines;
    QStringList calls;

    bool hasHandler(QObject*, const QString& name) const override { return routines.contains(name); }
    void invoke(QObject*, const QString& name, QObject* sender, std::span<const TEventArg> args) override
    {
        QStringList values;
        for (const TEventArg& a : args)
            values << a.value().toString();
        calls << name + QLatin1Char('(') + sender->objectName() + QLatin1Char(';') + values.join(QLatin1Char(','))
                     + QLatin1Char(')');
        for (const TEventArg& a : args) {
            if (a.byReference)
                a.assign(QVariant(false));
        }
    }
};

// Installs an invoker for one test and removes it again.
struct InvokerScope {
    explicit InvokerScope(TEventInvoker* invoker) : previous(setEventInvoker(invoker)) {}
    ~InvokerScope() { setEventInvoker(previous); }
    TEventInvoker* previous;
};

class EventDispatchTest : public ::testing::Test
{
protected:
    EventDispatchTest() { sender.setObjectName(QStringLiteral("Grid1")); }
    TMethod bind(const char* name) { return TMethod{&handlers, QString::fromLatin1(name)}; }

    Handlers handlers;
    TComponent sender{nullptr};
};

TEST_F(EventDispatchTest, NativeHandlersReceiveSenderValuesAndReferences)
{
    EXPECT_FALSE(fireEvent(TMethod{}, &sender));
    EXPECT_TRUE(fireEvent(bind("plain"), &sender)); // names compare without regard to case
    EXPECT_TRUE(fireEvent(bind("Typed"), &sender));
    EXPECT_TRUE(fireEvent(bind("Values"), &sender, qint32(3), QStringLiteral("abc")));
    EXPECT_EQ(handlers.calls, (QStringList{"Plain Grid1", "Typed Grid1", "3 abc"}));

    bool allow = true;
    EXPECT_TRUE(fireEvent(bind("Refuse"), &sender, qint32(1), byRef(allow)));
    EXPECT_FALSE(allow);
    allow = true;
    EXPECT_TRUE(fireEvent(bind("RefusePointer"), &sender, byRef(allow)));
    EXPECT_FALSE(allow);
}

TEST_F(EventDispatchTest, HandlerErrorsPassThroughAndBrokenBindingsRaise)
{
    EXPECT_THROW(fireEvent(bind("Fails"), &sender), std::runtime_error);

    bool allow = true;
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"no such routine", [&] { fireEvent(bind("Missing"), &sender); }},
        {"too few arguments", [&] { fireEvent(bind("Values"), &sender, qint32(3)); }},
        {"wrong argument type", [&] { fireEvent(bind("Values"), &sender, QStringLiteral("x"), QStringLiteral("y")); }},
        // A handler that writes its parameter is refused a value the caller would not read back.
        {"reference parameter given a value", [&] { fireEvent(bind("Refuse"), &sender, qint32(1), allow); }},
        {"sender of another class",
         [&] {
             QObject plain;
             fireEvent(bind("Typed"), &plain);
         }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EEventError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be called"))) << c.what;
        }
    }
    EXPECT_TRUE(allow);
}

TEST_F(EventDispatchTest, RoutinesTheObjectLacksGoToTheInstalledInvoker)
{
    ScriptInvoker script;
    script.routines = {QStringLiteral("GridSelectCell"), QStringLiteral("Plain")};
    EXPECT_FALSE(hasEventHandler(&handlers, QStringLiteral("GridSelectCell")));
    InvokerScope scope(&script);
    EXPECT_TRUE(hasEventHandler(&handlers, QStringLiteral("GridSelectCell")));

    bool canSelect = true;
    EXPECT_TRUE(fireEvent(bind("GridSelectCell"), &sender, qint32(2), qint32(5), byRef(canSelect)));
    EXPECT_EQ(script.calls, QStringList{"GridSelectCell(Grid1;2,5,true)"});
    EXPECT_FALSE(canSelect) << "the value the routine wrote is read back";

    // A method of the object wins over a routine of the same name.
    fireEvent(bind("Plain"), &sender);
    EXPECT_EQ(script.calls.size(), 1);
    EXPECT_EQ(handlers.calls, QStringList{"Plain Grid1"});
}

TEST(EventArgTest, AssignConvertsAndRefusesValues)
{
    qint32 n = 1;
    const TEventArg ref{QMetaType::fromType<qint32>(), &n, true};
    EXPECT_TRUE(ref.assign(QVariant(QStringLiteral("42"))));
    EXPECT_EQ(n, 42);
    EXPECT_FALSE(ref.assign(QVariant(QStringLiteral("many"))));
    EXPECT_EQ(n, 42);
    const TEventArg value{QMetaType::fromType<qint32>(), &n, false};
    EXPECT_FALSE(value.assign(QVariant(7)));
    EXPECT_EQ(n, 42);
}

} // namespace

#include "eventdispatchtest.moc"
