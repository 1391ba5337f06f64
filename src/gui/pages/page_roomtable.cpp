/*
 * Shows the room table in an editable grid bound to FPage.Query_RoomTable, with buttons for
 * download, import, export and two sort orders. The grid's delegate caps each line edit at its
 * field's size and records whether the model took the last value. The grid uses that flag to keep
 * a refused value open in its editor, and otherwise steps to the next editable cell on Enter.
 * CommitRoomTableEdit lets the page object push a pending edit into the table, and calls
 * SilentAbort when the value is refused. The sort buttons' checked state is set from FPage.Order()
 * rather than from the click.
 */
#include "gui/pages/page_roomtable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "common/dataset_model.h"
#include "common/prompts.h"
#include "workspace/table_fields.h"
#include "workspace/workspace.h"

namespace {

// Edits a cell no longer than its column and remembers whether the table
// took the last value stored.
class TRoomTableDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Set by setModelData from the result of setData. Callers reset it to true before a commit, so
    // a false left from an earlier edit cannot leak into the next check.
    bool Stored = true;

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                          const QModelIndex &Index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
        const auto *model = qobject_cast<const TDatasetTableModel *>(Index.model());
        // Only a TDatasetTableModel gives a field. Any other model, or a field whose size is 0 or
        // less, leaves the editor at its default length.
        const TField *field = model ? model->FieldOfColumn(Index.column()) : nullptr;
        if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && field && field->Size() > 0)
            edit->setMaxLength(field->Size());
        return editor;
    }

    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override
    {
        // Reads the value from the editor's user property, which for a line edit is its text, and
        // keeps setData's result.
        const QByteArray property = Editor->metaObject()->userProperty().name();
        // The method is const by signature, so the flag is written through const_cast.
        const_cast<TRoomTableDelegate *>(this)->Stored = Model->setData(Index, Editor->property(property));
    }
};

} // namespace

// Grid_RoomTable: Enter stores the cell and moves to the next one.
class TRoomTableGrid : public QTableView {
public:
    explicit TRoomTableGrid(QWidget *Parent) : QTableView(Parent), FDelegate(new TRoomTableDelegate(this))
    {
        setItemDelegate(FDelegate);
    }

    // False when the table refused the value being edited; it stays open.
    bool CommitEdit()
    {
        // Only an editor on the current cell counts; with none open there is nothing to commit,
        // and the edit is reported stored.
        QWidget *editor = state() == EditingState ? indexWidget(currentIndex()) : nullptr;
        if (!editor)
            return true;
        // Reset first so the flag reflects this commit alone.
        FDelegate->Stored = true;
        commitData(editor);
        if (!FDelegate->Stored)
            return false;
        // Calls the base closeEditor with NoHint, so the override below neither checks the flag
        // nor moves on.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }

protected:
    void keyPressEvent(QKeyEvent *Event) override
    {
        // Enter outside an edit just moves on. Inside an edit the key goes to the editor and ends
        // in closeEditor below.
        if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && state() != EditingState) {
            MoveToNextCell();
            Event->accept();
            return;
        }
        QTableView::keyPressEvent(Event);
    }

    // The delegate ends an edit with Enter by SubmitModelCache.
    void closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint) override
    {
        // Other hints, such as Tab or Escape, take the normal path.
        if (Hint != QAbstractItemDelegate::SubmitModelCache) {
            QTableView::closeEditor(Editor, Hint);
            return;
        }
        // A refused value stays in its editor to be put right.
        if (!FDelegate->Stored) {
            // Reset so the next try starts clean; the editor stays open with the refused value.
            FDelegate->Stored = true;
            return;
        }
        // Closed with NoHint so the base class does nothing further, and then the grid picks the
        // next cell itself.
        QTableView::closeEditor(Editor, QAbstractItemDelegate::NoHint);
        MoveToNextCell();
    }

private:
    // The next cell that can be edited, row by row; the last stays.
    void MoveToNextCell()
    {
        if (!model())
            return;
        const QModelIndex current = currentIndex();
        // With no current cell the search starts just before row 0, column 0, so that cell is
        // tried first.
        int row = current.isValid() ? current.row() : 0;
        int column = current.isValid() ? current.column() : -1;
        for (;;) {
            // Past the last column the search wraps to the next row; past the last row it stops
            // and the current cell stays. For example, in a 4-column table the move from (2, 3)
            // tries (3, 0).
            if (++column >= model()->columnCount()) {
                column = 0;
                if (++row >= model()->rowCount())
                    return;
            }
            const QModelIndex next = model()->index(row, column);
            // Cells without ItemIsEditable are skipped.
            if (next.flags() & Qt::ItemIsEditable) {
                setCurrentIndex(next);
                return;
            }
        }
    }

    TRoomTableDelegate *FDelegate;
};

namespace {

QPushButton *PageButton(const char *Name, const QString &Text, QWidget *Parent)
{
    auto *button = new QPushButton(Text, Parent);
    button->setObjectName(QLatin1String(Name));
    // Room around the longest caption.
    button->setMinimumWidth(button->sizeHint().width() + 24);
    return button;
}

} // namespace

TPageRoomTable::TPageRoomTable(TDeviceWorkspace &Workspace, TRoomTablePage &Page)
    : TWorkPageWidget(Workspace),
      FPage(Page),
      FGrid(new TRoomTableGrid(this)),
      FBtnDownloadRoomTable(PageButton("Btn_DownloadRoomTable", QStringLiteral("Download Room Table"), this)),
      FBtnImportNameList(PageButton("Btn_ImportNameList", QStringLiteral("Import"), this)),
      FBtnExportNameList(PageButton("Btn_ExportNameList", QStringLiteral("Export"), this)),
      FBtnSortByRoomNo(PageButton("Btn_SortByRoomNo", QStringLiteral("Sort By RoomNo"), this)),
      FBtnSortByName(PageButton("Btn_SortByName", QStringLiteral("Sort By Name"), this))
{
    setObjectName(QStringLiteral("Page_RoomTable"));
    FGrid->setObjectName(QStringLiteral("Grid_RoomTable"));
    FGrid->setAccessibleName(QStringLiteral("Room Table"));
    // The page object does the sorting, so the view's own sorting and clickable headers are off.
    FGrid->setSortingEnabled(false);
    FGrid->horizontalHeader()->setSectionsClickable(false);
    FGrid->horizontalHeader()->setHighlightSections(false);
    FGrid->verticalHeader()->setVisible(false);
    FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FGrid->verticalHeader()->setMinimumSectionSize(1);
    // Fixed rows of font height plus 10 pixels; the minimum of 1 lets that default go below Qt's
    // usual minimum section size.
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 10);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    FGrid->setAlternatingRowColors(true);
    // AnyKeyPressed starts an edit by typing into a selected cell.
    FGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                           | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    FGrid->setTabKeyNavigation(true);
    FGrid->setCornerButtonEnabled(false);
    for (QPushButton *sort : {FBtnSortByRoomNo, FBtnSortByName}) {
        // Checkable so the buttons can show the current order; ShowOrder then sets their checked
        // state, not the click.
        sort->setCheckable(true);
        sort->setToolTip(QStringLiteral("Click again for address order"));
    }

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(FBtnDownloadRoomTable);
    buttons->addSpacing(18);
    buttons->addWidget(FBtnImportNameList);
    buttons->addWidget(FBtnExportNameList);
    buttons->addSpacing(18);
    buttons->addWidget(FBtnSortByRoomNo);
    buttons->addWidget(FBtnSortByName);
    buttons->addStretch(1);
    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->setSpacing(12);
    page->addWidget(FGrid, 1);
    page->addLayout(buttons);

    connect(FBtnDownloadRoomTable, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_DownloadRoomTableClick(); }); });
    connect(FBtnImportNameList, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_ImportClick(); }); });
    connect(FBtnExportNameList, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_ExportClick(); }); });
    // ShowOrder runs after Run returns, so both buttons match whatever order SortBy left, undoing
    // the toggle the click itself made.
    const auto sortBy = [this](TRoomTableOrder Order) {
        Run([this, Order] { FPage.SortBy(Order); });
        ShowOrder();
    };
    connect(FBtnSortByRoomNo, &QPushButton::clicked, this, [sortBy] { sortBy(TRoomTableOrder::RoomNo); });
    connect(FBtnSortByName, &QPushButton::clicked, this, [sortBy] { sortBy(TRoomTableOrder::Name); });
    // BindGrid needs FPage and FGrid, both set in the initialiser list.
    BindGrid();
    Page.SetView(*this);
}

TPageRoomTable::~TPageRoomTable() = default;

void TPageRoomTable::BindGrid()
{
    // The model has this page as its Qt parent, so the page owns it.
    FModel = new TDatasetTableModel(FPage.Query_RoomTable, Prompts(), this);
    // Columns in screen order: resizeSection below sets widths for indexes 0 to 2, and the last
    // column, user name, stretches.
    FModel->SetColumnFields({RoomTableField::RoomAddr, RoomTableField::RoomNo, RoomTableField::UserCode,
                             RoomTableField::UserName});
    FGrid->setModel(FModel);
    QHeaderView *header = FGrid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(0, 80);
    header->resizeSection(1, 150);
    header->resizeSection(2, 150);
    header->setStretchLastSection(true);
}

void TPageRoomTable::showEvent(QShowEvent *Event)
{
    // Resyncs the sort buttons with FPage.Order() each time the page is shown, not only after a
    // click here.
    ShowOrder();
    TWorkPageWidget::showEvent(Event);
}

void TPageRoomTable::ShowOrder()
{
    const TRoomTableOrder order = FPage.Order();
    FBtnSortByRoomNo->setChecked(order == TRoomTableOrder::RoomNo);
    FBtnSortByName->setChecked(order == TRoomTableOrder::Name);
}

void TPageRoomTable::CommitRoomTableEdit()
{
    // On a refused value SilentAbort is called with the editor still open for correction.
    if (!FGrid->CommitEdit())
        SilentAbort();
}
