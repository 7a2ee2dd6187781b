/*
 * Declares the built-in script libraries (string lists, dialogs, forms, controls, ini files and
 * locale-aware SysUtils) by filling a Library, or a class's ClassInfo, with native routines,
 * properties, constants and variables. Each native routine receives a CallContext and reads its
 * arguments through small helpers that convert or clamp them. It checks its receiver with
 * stringsOf, selfAs or iniOf, which raise a script exception on a mismatch, and wraps the
 * component call's result in a Value. registerStandardScriptLibraries hands each declare function
 * to the library registry under its unit name, once per process.
 */
#include "platform/script/standardlibraries.h"

#include "platform/base/classregistry.h"
#include "platform/base/formatsettings.h"
#include "platform/base/inifile.h"
#include "platform/base/stringlist.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"
#include "platform/script/lang/datetime.h"
#include "platform/script/lang/interpreter.h"
#include "platform/script/lang/library.h"
#include "platform/script/scriptdialogs.h"

using Script::CallContext;
using Script::ClassInfo;
using Script::Library;
using Script::Value;

namespace {
using Ctx = CallContext;

QString str(Ctx& c, int i)
{
    return c.arg(i).toString();
}

// Raises EConvertError through the interpreter; it is noreturn, so callers need no return value
// after it.
[[noreturn]] void convertError(const QString& message)
{
    Script::Interpreter::raise(QStringLiteral("EConvertError"), message);
}

TStrings* stringsOf(Ctx& c)
{
    // The receiver must be a TStrings or a subclass of it; nil or any other object makes
    // qobject_cast give null, and EAccessViolation is raised instead of calling through a null
    // pointer.
    auto* list = qobject_cast<TStrings*>(c.self.toQObject());
    if (!list)
        Script::Interpreter::raise(QStringLiteral("EAccessViolation"),
                                   QStringLiteral("Access violation: a nil string list"));
    return list;
}

int indexArg(Ctx& c, int i)
{
    // Clamps a script integer into the int range the list methods take, with anything below -1
    // becoming -1: 5000000000 gives INT_MAX and -7 gives -1.
    return int(qBound<qint64>(-1, c.arg(i).toInteger(), qint64(INT_MAX)));
}

// The classic string list, on the component model's TStrings.
void declareClasses(Library& l)
{
    // Every method and property below goes on the TStrings ClassInfo, and stringsOf accepts any
    // TStrings-derived receiver, TStringList included.
    ClassInfo* strings = Script::classOf(&TStrings::staticMetaObject);
    Script::classOf(&TStringList::staticMetaObject);
    // Wraps a native function as a routine with the given argument range and adds it to the
    // TStrings class.
    auto method = [strings](const char* name, int minArgs, int maxArgs, Script::NativeFunction f) {
        Script::NativeRoutine r;
        r.name = QString::fromLatin1(name);
        r.minArgs = minArgs;
        r.maxArgs = maxArgs;
        r.function = std::move(f);
        strings->addMethod(r);
    };
    // Add returns the new line's index; Append below makes the same call but returns nothing.
    method("Add", 1, 1, [](Ctx& c) { return Value(qint64(stringsOf(c)->Add(str(c, 0)))); });
    method("Append", 1, 1, [](Ctx& c) {
        stringsOf(c)->Add(str(c, 0));
        return Value();
    });
    method("Insert", 2, 2, [](Ctx& c) {
        stringsOf(c)->Insert(indexArg(c, 0), str(c, 1));
        return Value();
    });
    method("Delete", 1, 1, [](Ctx& c) {
        stringsOf(c)->Delete(indexArg(c, 0));
        return Value();
    });
    method("Clear", 0, 0, [](Ctx& c) {
        stringsOf(c)->Clear();
        return Value();
    });
    method("IndexOf", 1, 1, [](Ctx& c) { return Value(qint64(stringsOf(c)->IndexOf(str(c, 0)))); });
    method("IndexOfName", 1, 1, [](Ctx& c) { return Value(qint64(stringsOf(c)->IndexOfName(str(c, 0)))); });
    method("Exchange", 2, 2, [](Ctx& c) {
        stringsOf(c)->Exchange(indexArg(c, 0), indexArg(c, 1));
        return Value();
    });
    method("Move", 2, 2, [](Ctx& c) {
        stringsOf(c)->Move(indexArg(c, 0), indexArg(c, 1));
        return Value();
    });
    method("AddStrings", 1, 1, [](Ctx& c) {
        stringsOf(c)->AddStrings(qobject_cast<TStrings*>(c.arg(0).toQObject()));
        return Value();
    });
    method("Assign", 1, 1, [](Ctx& c) {
        stringsOf(c)->Assign(qobject_cast<TPersistent*>(c.arg(0).toQObject()));
        return Value();
    });
    method("LoadFromFile", 1, 1, [](Ctx& c) {
        stringsOf(c)->LoadFromFile(str(c, 0));
        return Value();
    });
    method("SaveToFile", 1, 1, [](Ctx& c) {
        stringsOf(c)->SaveToFile(str(c, 0));
        return Value();
    });
    method("BeginUpdate", 0, 0, [](Ctx& c) {
        stringsOf(c)->BeginUpdate();
        return Value();
    });
    method("EndUpdate", 0, 0, [](Ctx& c) {
        stringsOf(c)->EndUpdate();
        return Value();
    });
    // Sort is declared only on TStringList; on any other TStrings the call does nothing.
    method("Sort", 0, 0, [](Ctx& c) {
        if (auto* sl = qobject_cast<TStringList*>(stringsOf(c)))
            sl->Sort();
        return Value();
    });
    // Count is declared with a getter only; Text and CommaText also take a setter, which reads the
    // new value from argument 0.
    strings->addReadOnlyProperty(QStringLiteral("Count"), [](Ctx& c) { return Value(qint64(stringsOf(c)->Count())); });
    strings->addProperty(
        QStringLiteral("Text"), [](Ctx& c) { return Value(stringsOf(c)->Text()); },
        [](Ctx& c) {
            stringsOf(c)->SetText(str(c, 0));
            return Value();
        });
    strings->addProperty(
        QStringLiteral("CommaText"), [](Ctx& c) { return Value(stringsOf(c)->CommaText()); },
        [](Ctx& c) {
            stringsOf(c)->SetCommaText(str(c, 0));
            return Value();
        });
    // Names[i] and Values['name'] are read through these methods.
    method("Names", 1, 1, [](Ctx& c) { return Value(stringsOf(c)->Names(indexArg(c, 0))); });
    method("Values", 1, 1, [](Ctx& c) { return Value(stringsOf(c)->Values(str(c, 0))); });
    // The write half of Values['name'], taking the name and then the value.
    method("SetValues", 2, 2, [](Ctx& c) {
        stringsOf(c)->SetValues(str(c, 0), str(c, 1));
        return Value();
    });
    // The four classes become names in the Classes library; TComponent and TPersistent get no
    // methods declared here.
    l.addClass(strings);
    l.addClass(Script::classOf(&TStringList::staticMetaObject));
    l.addClass(Script::classOf(&TComponent::staticMetaObject));
    l.addClass(Script::classOf(&TPersistent::staticMetaObject));
}

void declareDialogs(Library& l)
{
    l.addRoutine(QStringLiteral("ShowMessage"), 1, 1, [](Ctx& c) {
        ShowMessage(str(c, 0));
        return Value();
    });
    l.addRoutine(QStringLiteral("MessageDlg"), 3, 4, [](Ctx& c) {
        // Buttons become a bit mask with one bit per mb constant. A set keeps its low 11 bits,
        // mbYes at bit 0 up to mbHelp at bit 10. An array such as [mbOK, mbCancel] sets 1 << 2 and
        // 1 << 3, giving 12.
        quint32 buttons = 0;
        if (const Script::SetData* s = c.arg(2).setData())
            buttons = quint32(s->bits.to_ulong() & 0x7FF);
        else if (const Script::ArrayData* a = c.arg(2).arrayData()) {
            // Each array item sets bit (item & 31), so the shift never goes past the 32-bit mask.
            for (const Value& v : a->items)
                buttons |= 1u << (v.toInteger() & 31);
        }
        // The message, the dialog kind as an integer and the mask go to MessageDlgProc, whose
        // integer becomes the script's result.
        return Value(qint64(MessageDlgProc(str(c, 0), int(c.arg(1).toInteger()), buttons)));
    });
    l.addRoutine(QStringLiteral("InputBox"), 3, 3, [](Ctx& c) {
        // On cancel, InputBox gives back the default text from argument 2, even if InputQueryProc
        // changed value before returning false.
        QString value = str(c, 2);
        if (!InputQueryProc(str(c, 0), str(c, 1), value))
            value = str(c, 2);
        return Value(value);
    });
    l.addRoutine(
        QStringLiteral("InputQuery"), 3, 3,
        [](Ctx& c) {
            // InputQuery writes the entered text back into its third argument only when the user
            // accepted, and returns whether they did.
            QString value = str(c, 2);
            const bool ok = InputQueryProc(str(c, 0), str(c, 1), value);
            if (ok)
                c.arg(2) = Value(value);
            return Value(ok);
        },
        0x4);
    // Dialog kinds are numbered in list order, from mtWarning 0 to mtCustom 4.
    int kind = 0;
    for (const char* name : {"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"})
        l.addConstant(QString::fromLatin1(name), Value(qint64(kind++)));
    // Button constants are bit positions, not masks: mbYes is 0, mbOK 2 and mbHelp 10; MessageDlg
    // turns them into bits.
    int bit = 0;
    for (const char* name : {"mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll",
                             "mbNoToAll", "mbYesToAll", "mbHelp"})
        l.addConstant(QString::fromLatin1(name), Value(qint64(bit++)));
    // Builds a set value with the given bit positions, which are the same positions the mb
    // constants hold, so mbYesNo is the set of mbYes and mbNo.
    auto set = [](std::initializer_list<int> bits) {
        std::bitset<256> b;
        for (int i : bits)
            b.set(size_t(i));
        return Value::set(b);
    };
    // {0, 1, 3} is mbYes, mbNo and mbCancel.
    l.addConstant(QStringLiteral("mbYesNoCancel"), set({0, 1, 3}));
    l.addConstant(QStringLiteral("mbYesNo"), set({0, 1}));
    l.addConstant(QStringLiteral("mbOKCancel"), set({2, 3}));
    l.addConstant(QStringLiteral("mbAbortRetryIgnore"), set({4, 5, 6}));
}

template <class T> T* selfAs(Ctx& c)
{
    // qobject_cast fails on nil and on objects of other classes alike; either case raises
    // EAccessViolation naming T, such as "Access violation: not a TCustomForm".
    auto* object = qobject_cast<T*>(c.self.toQObject());
    if (!object)
        Script::Interpreter::raise(
            QStringLiteral("EAccessViolation"),
            QStringLiteral("Access violation: not a %1").arg(QLatin1String(T::staticMetaObject.className())));
    return object;
}

// Declares a method of no result on a class of the component model.
template <class T> void declareMethod(const char* name, int argc, std::function<void(Ctx&, T*)> body)
{
    // The routine takes exactly argc arguments and always returns an empty Value; selfAs checks
    // the receiver before body runs.
    Script::NativeRoutine r;
    r.name = QString::fromLatin1(name);
    r.minArgs = r.maxArgs = argc;
    r.function = [body](Ctx& c) {
        body(c, selfAs<T>(c));
        return Value();
    };
    // The method goes on T's own ClassInfo, not on the library; the declare functions add classes
    // to the library separately.
    Script::classOf(&T::staticMetaObject)->addMethod(r);
}

void declareForms(Library& l)
{
    declareMethod<TCustomForm>("Show", 0, [](Ctx&, TCustomForm* f) { f->Show(); });
    declareMethod<TCustomForm>("Hide", 0, [](Ctx&, TCustomForm* f) { f->Hide(); });
    declareMethod<TCustomForm>("Close", 0, [](Ctx&, TCustomForm* f) { f->Close(); });
    declareMethod<TCustomForm>("Release", 0, [](Ctx&, TCustomForm* f) { f->Release(); });
    declareMethod<TCustomForm>("BringToFront", 0, [](Ctx&, TCustomForm* f) { f->BringToFront(); });
    ClassInfo* form = Script::classOf(&TCustomForm::staticMetaObject);
    // ShowModal and CloseQuery return values, so they are built by hand instead of through
    // declareMethod, and their argument counts stay at NativeRoutine's defaults.
    Script::NativeRoutine modal;
    modal.name = QStringLiteral("ShowModal");
    modal.function = [](Ctx& c) { return Value(qint64(selfAs<TCustomForm>(c)->ShowModal())); };
    form->addMethod(modal);
    Script::NativeRoutine query;
    query.name = QStringLiteral("CloseQuery");
    query.function = [](Ctx& c) { return Value(selfAs<TCustomForm>(c)->CloseQuery()); };
    form->addMethod(query);
    l.addClass(form);
}

void declareControls(Library& l)
{
    // What scripts call on any control.
    declareMethod<TControl>("Click", 0, [](Ctx&, TControl* c) { c->Click(); });
    declareMethod<TControl>("DblClick", 0, [](Ctx&, TControl* c) { c->DblClick(); });
    declareMethod<TControl>("BringToFront", 0, [](Ctx&, TControl* c) { c->BringToFront(); });
    declareMethod<TControl>("SendToBack", 0, [](Ctx&, TControl* c) { c->SendToBack(); });
    declareMethod<TControl>("Repaint", 0, [](Ctx&, TControl* c) { c->Repaint(); });
    declareMethod<TControl>("Invalidate", 0, [](Ctx&, TControl* c) { c->Invalidate(); });
    // Refresh makes the same Repaint call as Repaint.
    declareMethod<TControl>("Refresh", 0, [](Ctx&, TControl* c) { c->Repaint(); });
    // On a control, Show and Hide only set visibility through SetVisible.
    declareMethod<TControl>("Show", 0, [](Ctx&, TControl* c) { c->SetVisible(true); });
    declareMethod<TControl>("Hide", 0, [](Ctx&, TControl* c) { c->SetVisible(false); });
    // Four integers, in script order and each truncated to int, go straight to SetBounds.
    declareMethod<TControl>("SetBounds", 4, [](Ctx& x, TControl* c) {
        c->SetBounds(int(x.arg(0).toInteger()), int(x.arg(1).toInteger()), int(x.arg(2).toInteger()),
                     int(x.arg(3).toInteger()));
    });
    // These go on the TCustomEdit ClassInfo; Clear empties the text through SetText.
    declareMethod<TCustomEdit>("SelectAll", 0, [](Ctx&, TCustomEdit* e) { e->SelectAll(); });
    declareMethod<TCustomEdit>("Clear", 0, [](Ctx&, TCustomEdit* e) { e->SetText(QString()); });
    // Only TControl is added to the Controls library here.
    l.addClass(Script::classOf(&TControl::staticMetaObject));
    // Modal results are numbered in list order: mrNone 0, mrOk 1, mrCancel 2, up to mrYesToAll 10.
    int result = 0;
    for (const char* name : {"mrNone", "mrOk", "mrCancel", "mrAbort", "mrRetry", "mrIgnore", "mrYes", "mrNo", "mrAll",
                             "mrNoToAll", "mrYesToAll"})
        l.addConstant(QString::fromLatin1(name), Value(qint64(result++)));
}

// TIniFile is no QObject: a script holds it as an object of the language's own.
struct IniFileData : Script::ObjectData {
    // The ini file is owned here, so it lives as long as the last shared pointer to this data.
    std::unique_ptr<TIniFile> ini;
    // The TIniFile ClassInfo made by declareIniFiles, which classInfo reports for this object.
    const ClassInfo* cls;
    IniFileData(const QString& file, const ClassInfo* c) : ini(std::make_unique<TIniFile>(file)), cls(c) {}
    const ClassInfo* classInfo() const override { return cls; }
};

TIniFile* iniOf(Ctx& c)
{
    // dynamic_cast rejects nil and any object not made by TIniFile.Create, raising
    // EAccessViolation.
    auto* data = dynamic_cast<const IniFileData*>(c.self.objectData());
    if (!data)
        Script::Interpreter::raise(QStringLiteral("EAccessViolation"),
                                   QStringLiteral("Access violation: not an ini file"));
    return data->ini.get();
}

void declareIniFiles(Library& l)
{
    // TIniFile is defined as a script class by name, not taken from a meta-object as the component
    // classes are.
    ClassInfo* ini = Script::defineClass(QStringLiteral("TIniFile"), nullptr);
    // The same helper as in declareClasses, but with an exact argument count and an optional
    // class-method flag.
    auto method = [ini](const char* name, int argc, Script::NativeFunction f, bool isClass = false) {
        Script::NativeRoutine r;
        r.name = QString::fromLatin1(name);
        r.minArgs = r.maxArgs = argc;
        r.function = std::move(f);
        r.isClassMethod = isClass;
        ini->addMethod(r);
    };
    method(
        "Create", 1, [ini](Ctx& c) { return Value::object(std::make_shared<IniFileData>(str(c, 0), ini)); }, true);
    // Arguments pass through in script order; the third is converted to the type of the value
    // being read or written.
    method("ReadString", 3, [](Ctx& c) { return Value(iniOf(c)->ReadString(str(c, 0), str(c, 1), str(c, 2))); });
    method("ReadInteger", 3, [](Ctx& c) {
        return Value(qint64(iniOf(c)->ReadInteger(str(c, 0), str(c, 1), int(c.arg(2).toInteger()))));
    });
    method("ReadBool", 3, [](Ctx& c) { return Value(iniOf(c)->ReadBool(str(c, 0), str(c, 1), c.arg(2).toBoolean())); });
    method("WriteString", 3, [](Ctx& c) {
        iniOf(c)->WriteString(str(c, 0), str(c, 1), str(c, 2));
        return Value();
    });
    method("WriteInteger", 3, [](Ctx& c) {
        iniOf(c)->WriteInteger(str(c, 0), str(c, 1), int(c.arg(2).toInteger()));
        return Value();
    });
    method("WriteBool", 3, [](Ctx& c) {
        iniOf(c)->WriteBool(str(c, 0), str(c, 1), c.arg(2).toBoolean());
        return Value();
    });
    method("SectionExists", 1, [](Ctx& c) { return Value(iniOf(c)->SectionExists(str(c, 0))); });
    method("ValueExists", 2, [](Ctx& c) { return Value(iniOf(c)->ValueExists(str(c, 0), str(c, 1))); });
    method("EraseSection", 1, [](Ctx& c) {
        iniOf(c)->EraseSection(str(c, 0));
        return Value();
    });
    method("DeleteKey", 2, [](Ctx& c) {
        iniOf(c)->DeleteKey(str(c, 0), str(c, 1));
        return Value();
    });
    method("UpdateFile", 0, [](Ctx&) { return Value(); });
    // ReadSection and ReadSections fill a TStrings that the script passes in.
    method("ReadSection", 2, [](Ctx& c) {
        iniOf(c)->ReadSection(str(c, 0), qobject_cast<TStrings*>(c.arg(1).toQObject()));
        return Value();
    });
    method("ReadSections", 1, [](Ctx& c) {
        iniOf(c)->ReadSections(qobject_cast<TStrings*>(c.arg(0).toQObject()));
        return Value();
    });
    // FileName has a getter only.
    ini->addReadOnlyProperty(QStringLiteral("FileName"), [](Ctx& c) { return Value(iniOf(c)->FileName()); });
    l.addClass(ini);
}

// SysUtils with the program's number and date texts (decimal comma, dd/mm/yyyy by default).
void declareSysUtils(Library& l)
{
    // The locale-free routines first; those below replace the ones that depend on the locale.
    Script::declareLanguageSysUtils(l);
    // Turns a script date-time number into a QDateTime for the component-model formatters.
    auto moment = [](const Value& v) { return Script::fromScriptDateTime(v.toFloat()); };
    l.addRoutine(QStringLiteral("FormatFloat"), 2, 2,
                 [](Ctx& c) { return Value(FormatFloat(str(c, 0), c.arg(1).toFloat())); });
    l.addRoutine(QStringLiteral("FormatDateTime"), 2, 2,
                 [moment](Ctx& c) { return Value(FormatDateTime(str(c, 0), moment(c.arg(1)))); });
    // The separators are read from FormatSettings at each call, so a script that has changed
    // DecimalSeparator sees the new one.
    l.addRoutine(QStringLiteral("Format"), 2, 2, [](Ctx& c) {
        return Value(Script::formatText(str(c, 0), Script::formatArguments(c.arg(1)), FormatSettings().decimalSeparator,
                                        FormatSettings().thousandSeparator));
    });
    l.addRoutine(QStringLiteral("FloatToStr"), 1, 1, [](Ctx& c) { return Value(FloatToStr(c.arg(0).toFloat())); });
    // CurrToStr formats exactly like FloatToStr, with no currency string.
    l.addRoutine(QStringLiteral("CurrToStr"), 1, 1, [](Ctx& c) { return Value(FloatToStr(c.arg(0).toFloat())); });
    // DateToStr and TimeToStr take only the date part or the time part of the number.
    l.addRoutine(QStringLiteral("DateToStr"), 1, 1,
                 [](Ctx& c) { return Value(DateToStr(Script::dateOf(c.arg(0).toFloat()))); });
    l.addRoutine(QStringLiteral("TimeToStr"), 1, 1,
                 [](Ctx& c) { return Value(TimeToStr(Script::timeOf(c.arg(0).toFloat()))); });
    l.addRoutine(QStringLiteral("DateTimeToStr"), 1, 1,
                 [moment](Ctx& c) { return Value(DateTimeToStr(moment(c.arg(0)))); });
    // Number parsing uses the program's StrToFloat, so it follows the same settings.
    Script::declareNumberParsing(l, [](const QString& text) { return StrToFloat(text); });
    // Text that StrToDate cannot read raises EConvertError, such as "'abc' is not a valid date".
    l.addRoutine(QStringLiteral("StrToDate"), 1, 1, [](Ctx& c) {
        const auto d = StrToDate(str(c, 0));
        if (!d)
            convertError(QStringLiteral("'%1' is not a valid date").arg(str(c, 0)));
        return Value::dateTime(Script::toScriptDate(*d));
    });
    // The number and date texts of the program: scripts read them and may set them, for the
    // whole program, as the classic globals did.
    auto charVariable = [&l](const char* name, QChar TFormatSettings::*member) {
        // Getter and setter both go through FormatSettings(), so a write changes the separators
        // for every later format in the program.
        l.addVariable(
            QString::fromLatin1(name), [member] { return Value(QString(FormatSettings().*member)); },
            [member, name](const Value& v) {
                const QString text = v.toString();
                // A separator must be exactly one character; '' or ', ' raise a ConversionError
                // naming the variable.
                if (text.size() != 1)
                    throw Script::ConversionError{QStringLiteral("%1 takes one character").arg(QLatin1String(name))};
                FormatSettings().*member = text.at(0);
            });
    };
    charVariable("DecimalSeparator", &TFormatSettings::decimalSeparator);
    charVariable("ThousandSeparator", &TFormatSettings::thousandSeparator);
    charVariable("DateSeparator", &TFormatSettings::dateSeparator);
    charVariable("TimeSeparator", &TFormatSettings::timeSeparator);
    // Text settings take any string, empty included, with no check.
    auto textVariable = [&l](const char* name, QString TFormatSettings::*member) {
        l.addVariable(
            QString::fromLatin1(name), [member] { return Value(FormatSettings().*member); },
            [member](const Value& v) { FormatSettings().*member = v.toString(); });
    };
    textVariable("ShortDateFormat", &TFormatSettings::shortDateFormat);
    textVariable("LongTimeFormat", &TFormatSettings::longTimeFormat);
    textVariable("ShortTimeFormat", &TFormatSettings::shortTimeFormat);
    textVariable("CurrencyString", &TFormatSettings::currencyString);
    l.addRoutine(QStringLiteral("FloatToStrF"), 4, 4, [](Ctx& c) {
        QString text = Script::floatToStrF(c.arg(0).toFloat(), int(c.arg(1).toInteger()), int(c.arg(2).toInteger()),
                                           int(c.arg(3).toInteger()), FormatSettings().decimalSeparator,
                                           FormatSettings().thousandSeparator);
        // Format 4 puts the currency string and a space before the number: with CurrencyString '$'
        // and a formatted '1.234,50', the result is '$ 1.234,50'.
        if (c.arg(1).toInteger() == 4)
            text = FormatSettings().currencyString + u' ' + text;
        return Value(text);
    });
    l.addRoutine(QStringLiteral("StrToTime"), 1, 1, [](Ctx& c) {
        const auto t = StrToTime(str(c, 0));
        if (!t)
            convertError(QStringLiteral("'%1' is not a valid time").arg(str(c, 0)));
        // The parsed time is joined to the fixed day in the code, so every time text yields that
        // same day plus its time.
        return Value::dateTime(Script::toScriptDateTime(QDateTime(QDate(1899, 12, 30), *t)));
    });
    l.addRoutine(QStringLiteral("StrToDateTime"), 1, 1, [](Ctx& c) {
        const auto d = StrToDateTime(str(c, 0));
        if (!d)
            convertError(QStringLiteral("'%1' is not a valid date and time").arg(str(c, 0)));
        return Value::dateTime(Script::toScriptDateTime(*d));
    });
}
} // namespace

// These are references to the user-services callbacks, not copies: assigning to MessageDlgProc or
// InputQueryProc replaces what userServices() holds.
std::function<int(const QString&, int, quint32)>& MessageDlgProc = userServices().messageDialog;
std::function<bool(const QString&, const QString&, QString&)>& InputQueryProc = userServices().inputQuery;

void registerStandardScriptLibraries()
{
    // A static local initialised by a lambda runs that lambda once, on the first call, so later
    // calls register nothing again.
    static const bool done = [] {
        // Core libraries are registered first, then the units with declarations, then the empty
        // ones.
        Script::registerCoreLibraries();
        Script::registerLibrary(QStringLiteral("SysUtils"), declareSysUtils);
        Script::registerLibrary(QStringLiteral("Classes"), declareClasses);
        Script::registerLibrary(QStringLiteral("Dialogs"), declareDialogs);
        Script::registerLibrary(QStringLiteral("Controls"), declareControls);
        Script::registerLibrary(QStringLiteral("Forms"), declareForms);
        Script::registerLibrary(QStringLiteral("IniFiles"), declareIniFiles);
        // Classes, properties and enumeration values of these units reach scripts through the
        // component model itself (every registered class is a name); the units add nothing else.
        for (const char* name : {"Graphics",
                                 "DB",
                                 "DBClient",
                                 "ExtCtrls",
                                 "StdCtrls",
                                 "DBCtrls",
                                 "Grids",
                                 "DBGrids",
                                 "Buttons",
                                 "RLReport",
                                 "RLTypes",
                                 "RLParser",
                                 "RLUtils",
                                 "RLFilters",
                                 "RLPreview",
                                 "RLPreviewForm",
                                 "RLPrintDialog",
                                 "RLPrinters",
                                 "RLSaveDialog",
                                 "RLFeedBack",
                                 "RLFindDialog",
                                 "RLMetaFile",
                                 "ZAbstractRODataset",
                                 "ZAbstractDataset",
                                 "Midas",
                                 "MidConst",
                                 "VarUtils",
                                 "Types",
                                 "Menus",
                                 "Tabs",
                                 "Outline",
                                 "Printers",
                                 "Clipbrd",
                                 "ComStrs",
                                 "AppEvnts",
                                 "DBCGrids",
                                 "cDateTime",
                                 "WideStrUtils",
                                 "Chart",
                                 "DBChart",
                                 "Series",
                                 "TeEngine"})
            Script::registerLibrary(QString::fromLatin1(name), [](Library&) {});
        // The value only exists to make the block above run once.
        return true;
    }();
    (void)done;
}
