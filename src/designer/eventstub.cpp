#include "designer/eventstub.h"

#include "platform/base/formatsettings.h"

QString scriptObjectName(const QString& componentName)
{
    // Only the report form's own names: a control called "FormFormaTitulo" keeps its name, or its
    // binding line would name an object the script does not know.
    if (componentName == QLatin1String("FormForma") || componentName == QLatin1String("FormForma_1"))
        return QStringLiteral("Form");
    return componentName;
}

QString eventHandlerName(const QString& objectName, const QString& eventName)
{
    QString event = eventName;
    event.remove(QStringLiteral("On"), Qt::CaseSensitive);
    return objectName + event;
}

EventStub writeEventStub(const QStringList& script, const QString& objectName, const QString& eventName,
                         const QDateTime& now)
{
    const QString handler = eventHandlerName(objectName, eventName);
    EventStub result;
    result.heading = QStringLiteral("Procedure ") + handler + QStringLiteral("(Sender);");
    result.lines = script;
    // Blanks around the heading make it another line: such a handler is not found again.
    for (const QString& line : script) {
        if (line.compare(result.heading, Qt::CaseInsensitive) == 0) {
            result.existed = true;
            return result;
        }
    }
    const QStringList stub{result.heading, QStringLiteral("begin"), QString(), QStringLiteral("end;"), QString()};
    result.lines = stub + script;
    if (script.isEmpty()) {
        result.lines << QStringLiteral("{**************************************************")
                     << QStringLiteral(" Criado em / Created in .........:") + DateTimeToStr(now)
                     << QStringLiteral(" Gerado por / Generated for......: ")
                     << QStringLiteral(" Modificado por / Modified for...: ")
                     << QStringLiteral(" Alterado em / Modified in.......: ")
                     << QStringLiteral("***************************************************}") << QStringLiteral(" ")
                     << QStringLiteral("{**** aqui fica a referencia dos objetos com eventos ")
                     << QStringLiteral("       devem sempre ficar no final do arquivo# no remove   ****}");
    }
    // Binding lines stay at the end of the script, the newest last.
    result.lines << objectName + QLatin1Char('.') + eventName + QStringLiteral(":='") + handler + QStringLiteral("';");
    return result;
}
