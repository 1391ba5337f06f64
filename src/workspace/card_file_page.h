#pragma once

#include <optional>

#include <QString>

#include "common/my_simple_dataset.h"
#include "device/device_data.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

// The card list of the File Operation sub-page, in the order cards were added.
void DeclareAccessTable(TMySimpleADODataset &Query_Access);

class TCardOperations;

// The File Operation sub-page: a card list prepared in an access-card file,
// edited row by row, by quick input or from the reader, and downloaded.
class TCardFilePage {
public:
    // The window that shows this page; until one is attached, none.
    void SetView(TCardFileView &View) { FView = &View; }

    // Indexes of the Access Control page's sub-pages (AccessPager).
    static constexpr int DevicePagerIndex = 0;
    static constexpr int FilePagerIndex = 1;

    TCardFilePage(TWorkspaceContext &Context, TCardOperations &Cards);

    TMySimpleADODataset Query_Access {QStringLiteral("Query_Access")};

    const QString &CurrAccessFile() const { return FCurrAccessFile; }
    bool AccessFileChange() const { return FAccessFileChange; }
    bool LoadingAccess() const { return FLoadingAccess; }
    const QString &SaveCardNo() const { return FSaveCardNo; }

    // Column captions from the current language.
    void ApplyLanguage();

    // Asks whether to save a changed list; Cancel, or a save that did not
    // happen, ends the calling operation.
    void QuerySaveAccessFile();
    // An empty list without a file.
    void NewAccessList();
    // Every row as a card list, a row being edited stored first; then the
    // first row is current.
    TCardList CollectGridCards();
    // The rows into FileName with empty master cards.
    void SaveAccessFile(const QString &FileName);

    void Btn_NewAccessFileClick();
    void Btn_OpenAccessFileClick();
    // True when the file was written.
    bool Btn_SaveAccessFileClick();
    void Btn_SaveAsAccessFileClick();
    void Btn_ImportfromdeviceClick();
    void Btn_ImportfromFileClick();
    void Btn_DownloadFileClick();
    void Btn_AccessFileAddClick();
    void Btn_AccessFileDeleteClick();
    void Btn_ClearFileCardClick();

    // Open, Save As and Append From File with a given file name.
    void OpenAccessFile(const QString &FileName);
    void SaveAsAccessFile(const QString &FileName);
    void AppendFromFile(const QString &FileName);

    // The list as CSV for spreadsheets, and back: an import checks every
    // line first and appends all its cards, marking the list changed, or
    // none, naming the first bad line.
    void Btn_ExportCsvClick();
    void Btn_ImportCsvClick();
    void ExportCsvTo(const QString &FileName);
    void ImportCsvFrom(const QString &FileName);

    // The first row, from 0, whose card number contains Text; -1 when none
    // does or Text is empty.
    int FindCardRow(const QString &Text) const;

    // CB_QuickUserCode.
    QString QuickUserCode = QStringLiteral("00");
    // Enter in Edit_QuickCardNo with Text typed; true when a row was added.
    bool Edit_QuickCardNoKeyDown(const QString &Text);

    // Chk_ScanFromDevice was clicked and is now Ticked.
    void Chk_ScanFromDeviceClick(bool Ticked);
    bool ScanFromDevice() const { return FScanFromDevice; }
    // One tick of ScanTimer (100 ms).
    void ScanTimerTimer();
    // The workspace's page changed; AccessPageActive: Access Control is in front.
    void WorkPageChanged(bool AccessPageActive);
    // The Access Control page's sub-page changed to Index.
    void AccessPagerChange(int Index);
    // The sub-page is about to change to Index; false keeps it.
    bool AccessPagerChanging(int Index);

    // Table events.
    void Query_AccessBeforeInsert(TMySimpleADODataset &DataSet);
    void Query_AccessNewRecord(TMySimpleADODataset &DataSet);
    void Query_AccessAfterEdit(TMySimpleADODataset &DataSet);
    void Query_AccessBeforePost(TMySimpleADODataset &DataSet);
    void Query_AccessAfterPost(TMySimpleADODataset &DataSet);
    void Query_AccessAfterDelete(TMySimpleADODataset &DataSet);
    void Query_AccessAfterOpen(TMySimpleADODataset &DataSet);
    void Query_AccessCardNoChange(TField &Sender);

private:
    TCardList RowCards();
    // Rows for Cards, with the table's rules off (FLoadingAccess set).
    void InsertRows(const TCardList &Cards);
    // After Open, an append or an import, also when it failed.
    void EndLoading();
    void AppendCards(const std::optional<TCardList> &Cards);
    void BindFile(const QString &FileName);
    bool FilePageInFront() const;
    void ArmScanIfShown();

    TWorkspaceContext &FContext;
    TCardFileView *FView = nullptr;
    TCardFileView &View() { return FView ? *FView : FContext.NoWindow; }
    TCardOperations &FCards;
    QString FCurrAccessFile;
    bool FAccessFileChange = false;
    bool FLoadingAccess = false;
    QString FSaveCardNo;
    bool FScanFromDevice = false;
    bool FAccessPageActive = false;
    int FAccessPagerIndex = DevicePagerIndex;
    bool FInScanTick = false;
};
