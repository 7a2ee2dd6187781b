#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TComponent;
class TDataSet;

// The windows the designer's commands open that live in other parts of the program: the query
// builder, the chart editor, the field picker, the fields editor, the strings editor and the
// others. Each is one replaceable call, so the window plugs in where it is built and tests answer
// it; until a window exists its call tells the user plainly that the editor is not available.
struct DesignerEditors {
    // What the field picker is asked: its caption, the dataset whose fields it lists and whether
    // it shows the function list.
    struct FieldRequest {
        QString caption;
        TDataSet* dataSet = nullptr;
        bool withFunction = false;
    };

    // The query builder on `sql`; it writes the edited SQL back (empty when nothing was built).
    // False when no builder was shown.
    std::function<bool(QString& sql)> queryBuilder;
    // The chart editor on a chart; true when it changed the chart.
    std::function<bool(TComponent* chart)> chartEditor;
    // The field picker; false when it closed without a choice. `function` is the function text.
    std::function<bool(const FieldRequest& request, QString& field, QString& function)> fieldPicker;
    // The fields editor on a dataset (shown without waiting).
    std::function<void(TComponent* dataSet)> fieldsEditor;
    // The strings editor on `text`; false when cancelled.
    std::function<bool(QString& text)> stringsEditor;
    // A one-line input box; false when cancelled.
    std::function<bool(const QString& caption, const QString& prompt, QString& value)> inputText;
    // The picture editor of the property editor on a component with a picture.
    std::function<void(TComponent* component)> pictureEditor;
    // The script source window on `lines`, a report form's script, shown modally or without
    // waiting; it selects `find` when shown. Closing it writes the text into every form script of
    // `reportForm` (none when that form is gone by then).
    std::function<void(TComponent* reportForm, const QStringList& lines, const QString& find, bool modal)> scriptSource;
    // The search-field settings of a database search dialog whose query (without its WHERE) is
    // `sql`.
    std::function<void(TComponent* searchDialog, const QString& sql)> searchFieldSettings;
    // The parameter list window on a list box of parameter definitions.
    std::function<void(TComponent* listBox)> parameterEditor;

    // The calls in use; they start as the defaults.
    static DesignerEditors& current();
    // The defaults: the windows built so far (the script source window); every other editor says
    // it is not available; the input box is the desktop's.
    static DesignerEditors defaults();
};
