/*
 * Declares the older controls with the properties a form stores for them. TTabSet, TNotebook,
 * TOutline and THeader keep their items in an owned TStringList, and the file system controls link
 * to each other through guarded pointers. A TDriveComboBox feeds a TDirectoryListBox, which feeds
 * a TFileListBox, whose mask a TFilterComboBox sets. Directory, FileName and ActivePage are not
 * stored: ActivePage follows PageIndex, and the folders start at the process's current folder.
 */
#pragma once

#include "platform/base/stringlist.h"
#include "platform/controls/combobox.h"
#include "platform/controls/listbox.h"
#include "platform/controls/control.h"

class QTabBar;
class QTreeWidget;

// The older controls a form may still hold: tab sets, notebooks, outlines, headers and the file
// system lists. They work in a plain way and keep their stored properties.

// A row of tabs (Tabs) with one chosen (TabIndex); choosing a tab runs OnChange.
class TTabSet : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(qint32 TabIndex READ TabIndex WRITE SetTabIndex)
    Q_PROPERTY(TStrings* Tabs READ Tabs WRITE SetTabs)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)

public:
    Q_INVOKABLE explicit TTabSet(TComponent* AOwner = nullptr);

    TStrings* Tabs() const { return m_tabs; }
    // The tabs are set through Assign on the owned list, which stays the same object.
    void SetTabs(TStrings* tabs) { m_tabs->Assign(tabs); }
    qint32 TabIndex() const { return m_tabIndex; }
    // Clamped to -1..Count-1 except while loading; it does not run OnChange.
    void SetTabIndex(qint32 index);
    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }
    // Rebuilds the bar, which checks a TabIndex kept while loading.
    void Loaded() override;

protected:
    void boundsChanged() override;

private:
    void rebuild();

    // A child of the control's widget that shows Tabs.
    QTabBar* m_bar;
    TStringList* m_tabs;
    // -1 means no tab is chosen.
    qint32 m_tabIndex = -1;
    // True while code moves the bar, so the bar's currentChanged signal is ignored then.
    bool m_pushing = false;
    TMethod m_onChange;
};

// A set of named pages of which one shows at a time (PageIndex, or ActivePage by name).
class TNotebook : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(QString ActivePage READ ActivePage WRITE SetActivePage STORED false)
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(qint32 PageIndex READ PageIndex WRITE SetPageIndex)
    Q_PROPERTY(TStrings* Pages READ Pages WRITE SetPages)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnPageChanged READ OnPageChanged WRITE SetOnPageChanged)

public:
    Q_INVOKABLE explicit TNotebook(TComponent* AOwner = nullptr);

    TStrings* Pages() const { return m_pages; }
    // The pages are set through Assign, so the owned list stays the same object.
    void SetPages(TStrings* pages) { m_pages->Assign(pages); }
    qint32 PageIndex() const { return m_pageIndex; }
    // Ignores an out-of-range or unchanged index, and runs OnPageChanged only outside loading and
    // design.
    void SetPageIndex(qint32 index);
    QString ActivePage() const;
    // Chooses the page by its name in Pages.
    void SetActivePage(const QString& name);
    TMethod OnPageChanged() const { return m_onPageChanged; }
    void SetOnPageChanged(const TMethod& m) { m_onPageChanged = m; }

private:
    TStringList* m_pages;
    // 0 names the "Default" page that a new notebook starts with.
    qint32 m_pageIndex = 0;
    TMethod m_onPageChanged;
};

// A tree of text lines; each line's level is its count of leading tabs or spaces.
class TOutline : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(TStrings* Lines READ Lines WRITE SetLines)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)

public:
    Q_INVOKABLE explicit TOutline(TComponent* AOwner = nullptr);

    TStrings* Lines() const { return m_lines; }
    void SetLines(TStrings* lines) { m_lines->Assign(lines); }
    // The control's widget as a QTreeWidget.
    QTreeWidget* tree() const;

private:
    // Rebuilds the whole tree from Lines on each change.
    void rebuild();

    TStringList* m_lines;
};

// A row of column headings (Sections).
class THeader : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(TStrings* Sections READ Sections WRITE SetSections)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    Q_INVOKABLE explicit THeader(TComponent* AOwner = nullptr);

    TStrings* Sections() const { return m_sections; }
    void SetSections(TStrings* s) { m_sections->Assign(s); }
    // Draws each section as a raised box with its text.
    void paint(QWidget* widget);

private:
    TStringList* m_sections;
};

// The files of Directory that match Mask ("*.txt;*.csv").
class TFileListBox : public TCustomListBox
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory STORED false)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName STORED false)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)

public:
    Q_INVOKABLE explicit TFileListBox(TComponent* AOwner = nullptr);

    QString Directory() const { return m_directory; }
    void SetDirectory(const QString& dir);
    QString Mask() const { return m_mask; }
    void SetMask(const QString& mask);
    // The full path of the chosen file, or empty when none is chosen.
    QString FileName() const;
    // A name containing "/" may move the list to its folder first.
    void SetFileName(const QString& name);
    // Re-reads the folder with the current mask, and empties the list while designing.
    void Update();
    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }

protected:
    void selectionChanged() override;

private:
    // Starts at the process's current folder.
    QString m_directory;
    // "*.*" matches every file.
    QString m_mask = QStringLiteral("*.*");
    TMethod m_onChange;
};

// The folders below Directory, with ".." to go up; choosing one opens it.
class TDirectoryListBox : public TCustomListBox
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory STORED false)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFileListBox* FileList READ FileList WRITE SetFileList)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)

public:
    Q_INVOKABLE explicit TDirectoryListBox(TComponent* AOwner = nullptr);

    QString Directory() const { return m_directory; }
    // Makes the folder absolute, lists its subfolders and passes the folder to FileList.
    void SetDirectory(const QString& dir);
    TFileListBox* FileList() const { return m_fileList; }
    // Hands the list the current folder unless loading.
    void SetFileList(TFileListBox* list);
    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }

protected:
    void selectionChanged() override;

private:
    QString m_directory;
    // A QPointer, so it reads null once the file list is destroyed.
    QPointer<TFileListBox> m_fileList;
    TMethod m_onChange;
};

// The drives (file system roots) to choose from.
class TDriveComboBox : public TCustomComboBox
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TDirectoryListBox* DirList READ DirList WRITE SetDirList)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)

public:
    Q_INVOKABLE explicit TDriveComboBox(TComponent* AOwner = nullptr);

    TDirectoryListBox* DirList() const { return m_dirList; }
    // Only stores the link; the directory list changes when a drive is chosen.
    void SetDirList(TDirectoryListBox* list) { m_dirList = list; }

protected:
    void Select() override;

private:
    // Reads null once the directory list is destroyed.
    QPointer<TDirectoryListBox> m_dirList;
};

// The entries of a file filter ("Text files|*.txt|All|*.*"); choosing one sets the file list's mask.
class TFilterComboBox : public TCustomComboBox
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFileListBox* FileList READ FileList WRITE SetFileList)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)

public:
    Q_INVOKABLE explicit TFilterComboBox(TComponent* AOwner = nullptr);

    QString Filter() const { return m_filter; }
    // Rebuilds the items and masks and, outside loading, selects the first entry.
    void SetFilter(const QString& filter);
    // The mask of the chosen entry, or "*.*" when none is chosen.
    QString Mask() const;
    TFileListBox* FileList() const { return m_fileList; }
    // Only stores the link; the mask goes to the list when an entry is chosen.
    void SetFileList(TFileListBox* list) { m_fileList = list; }

protected:
    void Select() override;

private:
    // The default is one entry whose mask matches every file.
    QString m_filter = QStringLiteral("All files (*.*)|*.*");
    // The masks are kept in the order of the items, so the item index picks the mask.
    QStringList m_masks;
    QPointer<TFileListBox> m_fileList;
};
