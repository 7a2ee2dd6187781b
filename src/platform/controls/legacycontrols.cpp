/*
 * Implements the older controls over Qt widgets; the list-based ones rebuild their widget whenever
 * their TStringList reports a change. TTabSet and TNotebook keep an out-of-range index while
 * loading and check it afterwards. The file system controls chain through their links: a drive box
 * sets its directory list's folder, a directory list sets its file list's folder, and a filter box
 * sets the file list's mask. The change events these controls fire themselves are held back while
 * designing.
 */
#include "platform/controls/legacycontrols.h"

#include "platform/controls/dialogs.h"
#include "platform/controls/showexception.h"
#include "platform/controls/shape.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QStorageInfo>
#include <QTabBar>
#include <QTreeWidget>

// ---- TTabSet -----------------------------------------------------------------------------

TTabSet::TTabSet(TComponent* AOwner) : TCustomControl(AOwner)
{
    m_tabs = new TStringList(this);
    // The tab bar is a child of the control's widget, drawn with its tabs on the bottom edge, and
    // boundsChanged resizes it to fill the control.
    m_bar = new QTabBar(widget());
    m_bar->setShape(QTabBar::RoundedSouth);
    m_bar->show();
    SetBounds(0, 0, 185, 21);
    connect(m_tabs, &TStrings::Changed, this, &TTabSet::rebuild);
    // m_pushing marks changes made by code, so only a user's choice updates TabIndex and runs
    // OnChange.
    connect(m_bar, &QTabBar::currentChanged, this, guarded([this](int index) {
                if (m_pushing || isDesigning())
                    return;
                m_tabIndex = index;
                fire(m_onChange);
            }));
}

void TTabSet::rebuild()
{
    // Removing and adding tabs moves the bar's current tab; m_pushing keeps those moves from
    // reaching OnChange.
    m_pushing = true;
    while (m_bar->count() > 0)
        m_bar->removeTab(0);
    for (const QString& tab : m_tabs->toStringList())
        m_bar->addTab(tab);
    // While loading, the index is kept as read and checked when Loaded rebuilds. Example: 3 tabs
    // with TabIndex 5 give 2, and no tabs give -1.
    if (!isLoading() && m_tabIndex >= m_tabs->Count())
        m_tabIndex = m_tabs->Count() - 1;
    m_bar->setCurrentIndex(m_tabIndex);
    m_pushing = false;
}

void TTabSet::SetTabIndex(qint32 index)
{
    // The range is -1..Count-1; with no tabs that is just -1.
    m_tabIndex = isLoading() ? index : std::clamp(index, -1, m_tabs->Count() - 1);
    m_pushing = true;
    m_bar->setCurrentIndex(m_tabIndex);
    m_pushing = false;
}

void TTabSet::Loaded()
{
    TCustomControl::Loaded();
    rebuild();
}

void TTabSet::boundsChanged()
{
    m_bar->setGeometry(0, 0, Width(), Height());
    TCustomControl::boundsChanged();
}

// ---- TNotebook ---------------------------------------------------------------------------

TNotebook::TNotebook(TComponent* AOwner) : TCustomControl(AOwner)
{
    m_pages = new TStringList(this);
    // A new notebook has one page, matching the initial PageIndex of 0.
    m_pages->Add(QStringLiteral("Default"));
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetBounds(0, 0, 150, 150);
}

void TNotebook::SetPageIndex(qint32 index)
{
    // Outside loading, an index out of range is ignored; while loading it is kept as read.
    if (!isLoading() && (index < 0 || index >= m_pages->Count()))
        return;
    if (index == m_pageIndex)
        return;
    m_pageIndex = index;
    if (!isLoading() && !isDesigning())
        fire(m_onPageChanged);
}

QString TNotebook::ActivePage() const
{
    // Gives an empty string when the index names no page.
    return m_pageIndex >= 0 && m_pageIndex < m_pages->Count() ? m_pages->Strings(m_pageIndex) : QString();
}

void TNotebook::SetActivePage(const QString& name)
{
    // SetPageIndex's range check decides what an unknown name does.
    SetPageIndex(m_pages->IndexOf(name));
}

// ---- TOutline ----------------------------------------------------------------------------

TOutline::TOutline(TComponent* AOwner) : TCustomControl(AOwner, new QTreeWidget)
{
    m_lines = new TStringList(this);
    tree()->setHeaderHidden(true);
    SetColor(Colors::clWindow);
    SetParentColor(false);
    SetBounds(0, 0, 121, 97);
    connect(m_lines, &TStrings::Changed, this, &TOutline::rebuild);
}

QTreeWidget* TOutline::tree() const
{
    return static_cast<QTreeWidget*>(m_widget.data());
}

void TOutline::rebuild()
{
    tree()->clear();
    QList<QTreeWidgetItem*> parents; // the last item of each level
    for (const QString& line : m_lines->toStringList()) {
        // The level counts leading tabs and spaces alike.
        int level = 0;
        while (level < line.size() && (line.at(level) == QLatin1Char('\t') || line.at(level) == QLatin1Char(' ')))
            ++level;
        // A line may be at most one level deeper than the line before. Example: "A" followed by
        // three tabs and "B" cuts B's level from 3 to 1, so B becomes a child of A.
        level = std::min(level, int(parents.size()));
        auto* item = level == 0 ? new QTreeWidgetItem(tree()) : new QTreeWidgetItem(parents.at(level - 1));
        item->setText(0, line.mid(level));
        // Deeper levels are forgotten, so later lines attach to this item or to its ancestors.
        parents.resize(level);
        parents.append(item);
    }
    // All levels show opened.
    tree()->expandAll();
}

// ---- THeader -----------------------------------------------------------------------------

THeader::THeader(TComponent* AOwner) : TCustomControl(AOwner, new PaintedWidget)
{
    // paint draws the sections through the widget's painter callback.
    static_cast<PaintedWidget*>(widget())->painter = [this](QWidget* w) { paint(w); };
    m_sections = new TStringList(this);
    // Any change to Sections repaints the header.
    connect(m_sections, &TStrings::Changed, this, &THeader::Repaint);
    SetBounds(0, 0, 250, 25);
}

void THeader::paint(QWidget* w)
{
    QPainter p(w);
    // At least one box is drawn, so an empty header still shows one blank section.
    const int count = std::max(1, m_sections->Count());
    const int width = w->width() / count;
    for (int i = 0; i < count; ++i) {
        // Sections share the width equally and the last takes the remainder. Example: 250 pixels
        // and 3 sections give 83, 83 and 84.
        const QRect r(i * width, 0, i == count - 1 ? w->width() - i * width : width, w->height());
        p.fillRect(r, QColor(0xF0, 0xF0, 0xF0));
        // Light top and left edges with dark bottom and right edges give a raised look.
        p.setPen(QColor(0xFF, 0xFF, 0xFF));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(Qt::black);
        p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   i < m_sections->Count() ? m_sections->Strings(i) : QString());
    }
}

// ---- File system lists -------------------------------------------------------------------

TFileListBox::TFileListBox(TComponent* AOwner) : TCustomListBox(AOwner)
{
    // Starts at the process's current folder.
    m_directory = QDir::currentPath();
    Update();
}

void TFileListBox::SetDirectory(const QString& dir)
{
    m_directory = dir;
    Update();
}

void TFileListBox::SetMask(const QString& mask)
{
    m_mask = mask;
    Update();
}

void TFileListBox::Update()
{
    // Nothing is read from disk while designing.
    if (isDesigning()) {
        Items()->Clear();
        return;
    }
    // Example: "*.txt; *.*" gives the patterns "*.txt" and "*"; "*.*" becomes "*" so that names
    // without a dot match too.
    QStringList patterns = m_mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) {
        p = p.trimmed();
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
    }
    // Lists files only, sorted by name with case ignored.
    Items()->setStringList(QDir(m_directory).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

QString TFileListBox::FileName() const
{
    // The full path of the chosen file, or empty when none is chosen.
    return ItemIndex() >= 0 ? QDir(m_directory).filePath(Items()->Strings(ItemIndex())) : QString();
}

void TFileListBox::SetFileName(const QString& name)
{
    // A name with a folder moves the list to that folder first.
    const QFileInfo info(name);
    // Only a name containing "/" can change the folder, and only when its folder differs from the
    // current one.
    if (name.contains(QLatin1Char('/')) && info.absolutePath() != QFileInfo(m_directory).absoluteFilePath())
        SetDirectory(info.absolutePath());
    // The file is chosen by its bare name within the folder.
    SetItemIndex(Items()->IndexOf(info.fileName()));
}

void TFileListBox::selectionChanged()
{
    TCustomListBox::selectionChanged();
    if (!isDesigning())
        fire(m_onChange);
}

TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TCustomListBox(AOwner)
{
    SetDirectory(QDir::currentPath());
}

void TDirectoryListBox::SetDirectory(const QString& dir)
{
    // Stored as an absolute path, so chosen entries, ".." included, resolve against it.
    m_directory = QDir(dir).absolutePath();
    QStringList entries;
    // Every folder but a root gets ".." to go up.
    if (!QDir(m_directory).isRoot())
        entries.append(QStringLiteral(".."));
    entries += QDir(m_directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    Items()->setStringList(entries);
    // A linked file list follows the new folder.
    if (m_fileList)
        m_fileList->SetDirectory(m_directory);
    if (!isLoading() && !isDesigning())
        fire(m_onChange);
}

void TDirectoryListBox::SetFileList(TFileListBox* list)
{
    m_fileList = list;
    // While loading, the list keeps its own folder.
    if (list && !isLoading())
        list->SetDirectory(m_directory);
}

void TDirectoryListBox::selectionChanged()
{
    TCustomListBox::selectionChanged();
    if (isDesigning() || ItemIndex() < 0)
        return;
    // Choosing an entry, ".." included, opens that folder relative to the current one.
    SetDirectory(QDir(m_directory).absoluteFilePath(Items()->Strings(ItemIndex())));
}

TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TCustomComboBox(AOwner)
{
    SetStyle(Controls::csDropDownList);
    QStringList roots;
    // Each mounted volume that is ready adds its root, once only.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots.append(volume.rootPath());
    }
    // If no volume is found, the file system root stands alone.
    if (roots.isEmpty())
        roots.append(QDir::rootPath());
    Items()->setStringList(roots);
    SetItemIndex(0);
}

void TDriveComboBox::Select()
{
    // The chosen root goes to the linked directory list, which passes it on to its own file list.
    if (m_dirList && ItemIndex() >= 0)
        m_dirList->SetDirectory(Items()->Strings(ItemIndex()));
    TCustomComboBox::Select();
}

TFilterComboBox::TFilterComboBox(TComponent* AOwner) : TCustomComboBox(AOwner)
{
    SetStyle(Controls::csDropDownList);
    // Fills the items from the default filter.
    SetFilter(m_filter);
}

void TFilterComboBox::SetFilter(const QString& filter)
{
    m_filter = filter;
    QStringList texts;
    m_masks.clear();
    const QStringList parts = filter.split(QLatin1Char('|'));
    // The parts pair up as text and mask, and an unpaired last part is dropped. Example: "Text
    // files|*.txt|All|*.*" gives the items "Text files" and "All" with the masks "*.txt" and
    // "*.*".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        texts.append(parts.at(i));
        m_masks.append(parts.at(i + 1));
    }
    Items()->setStringList(texts);
    // Selects the first entry, or none when the filter has no pairs.
    if (!isLoading())
        SetItemIndex(texts.isEmpty() ? -1 : 0);
}

QString TFilterComboBox::Mask() const
{
    // Falls back to "*.*" when no entry is chosen.
    return m_masks.value(ItemIndex(), QStringLiteral("*.*"));
}

void TFilterComboBox::Select()
{
    // The chosen mask goes to the linked file list, which re-reads its folder.
    if (m_fileList)
        m_fileList->SetMask(Mask());
    TCustomComboBox::Select();
}
