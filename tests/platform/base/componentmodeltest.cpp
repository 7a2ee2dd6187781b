// The component model basics the streams stand on: names, ownership, references that die with
// their target, and the class registry.

#include "streamtestclasses.h"

#include "platform/base/classregistry.h"
#include "platform/base/errors.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ComponentModel, NamesMustBeIdentifiers)
{
    TComponent c;
    for (const char* bad : {"1abc", "a b", "a-b", "é", "a.b"}) {
        EXPECT_THROW(c.SetName(QString::fromUtf8(bad)), EComponentError) << bad;
    }
    c.SetName(QStringLiteral("_Label1"));
    EXPECT_EQ(c.Name(), QStringLiteral("_Label1"));
    c.SetName(QString());
    EXPECT_TRUE(c.Name().isEmpty());
}

TEST(ComponentModel, DuplicateNamesAmongSiblingsIgnoreCase)
{
    TComponent owner;
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName(QStringLiteral("Label1"));
    try {
        b->SetName(QStringLiteral("LABEL1"));
        FAIL() << "duplicate accepted";
    } catch (const EComponentError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("LABEL1"))) << e.what();
    }
    a->SetName(QStringLiteral("label1")); // a case change of its own name is no clash
    EXPECT_EQ(owner.FindComponent(QStringLiteral("LaBeL1")), a);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("Label2")), nullptr);
    // Components of different owners may share a name.
    TComponent other;
    auto* c = new TComponent(&other);
    EXPECT_NO_THROW(c->SetName(QStringLiteral("Label1")));
}

TEST(ComponentModel, OwnerFreesOwnedAndReferencesBecomeNull)
{
    auto owner = std::make_unique<TTestForm>();
    auto* panel = new TTestPanel(owner.get());
    auto* label = new TTestLabel(owner.get());
    label->SetFocusControl(panel);
    QPointer<TComponent> watch(label);
    EXPECT_EQ(owner->ComponentCount(), 2);

    delete panel;
    EXPECT_EQ(label->FocusControl(), nullptr);
    EXPECT_EQ(owner->ComponentCount(), 1);

    owner.reset();
    EXPECT_TRUE(watch.isNull());
}

TEST(ClassRegistry, RegistersAncestorsOnceAndNamesUnknownClasses)
{
    RegisterClass<TTestLabel>();
    EXPECT_EQ(GetClass(QStringLiteral("ttestlabel")), &TTestLabel::staticMetaObject);
    EXPECT_EQ(GetClass(QStringLiteral("TTestControl")), &TTestControl::staticMetaObject);
    EXPECT_EQ(GetClass(QStringLiteral("TComponent")), &TComponent::staticMetaObject);
    EXPECT_EQ(GetClass(QStringLiteral("TPersistent")), &TPersistent::staticMetaObject);

    const qsizetype count = RegisteredClasses().size();
    RegisterClass<TTestLabel>();
    RegisterClass<TTestControl>();
    EXPECT_EQ(RegisteredClasses().size(), count);

    try {
        FindClass(QStringLiteral("TNoSuchThing"));
        FAIL() << "unknown class found";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Class TNoSuchThing not found"));
    }
}
