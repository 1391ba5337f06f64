/*
 * Lists every text the program shows once, as rows of identifier, language-file key and English
 * value, and declares what is generated from that list: a global QString per text in namespace Txt
 * and a table of TNamedText rows. The source expands the same list for the definitions and for the
 * rows, so one new row gives a text all three parts. Rows keep the list's order in the table;
 * FindNamedText scans them in that order and OriginalTextCount counts from the start. Some values
 * carry %d or %1 markers, and a language file's value replaces the whole text, markers included.
 */
#pragma once

#include <cstddef>
#include <span>

#include <QString>
#include <QStringView>

// Every text the program shows, as (identifier, key in the language files,
// built-in English value). The declarations, the definitions and the key
// table are all generated from this one list.
#define VZR40_NAMED_TEXTS(X) \
    X(ApplicationTitle, "ApplicationTitle", "VZR40-Config") \
    X(App_SplashAppName, "App_SplashAppName", "KZ-CONFIG For VZR40") \
    X(App_SplashLoading, "App_SplashLoading", "Loading...") \
    X(APP_ErrorTitle, "APP_ErrorTitle", "Error") \
    X(APP_ConfirmTitle, "APP_ConfirmTitle", "Confirm") \
    X(APP_UnNamed, "APP_UnNamed", "UnNamed") \
    X(APP_Unknown, "APP_Unknown", "Unknown") \
    X(APP_Com, "APP_Com", "Com") \
    X(APP_Device, "APP_Device", "Device") \
    X(APP_DeviceOnlineError, "APP_DeviceOnlineError", "The device not connected") \
    X(APP_DownloadSucc, "APP_DownloadSucc", "Download success!") \
    X(APP_UploadSucc, "APP_UploadSucc", "Upload success!") \
    X(APP_Close, "APP_Close", "Close") \
    X(APP_Uploading_, "APP_Uploading ", "Uploading") \
    X(APP_Downloading, "APP_Downloading", "Downloading") \
    X(APP_DownloadFail, "APP_DownloadFail", "Download failed,Please try again!") \
    X(APP_UploadFail, "APP_UploadFail", "Upload failed,Please try again!") \
    X(APP_ConfirmFileSave, "APP_ConfirmFileSave", "The device data has changed,Do you want save?") \
    X(APP_ConfirmDeleteCard, "APP_ConfirmDeleteCard", "Will delete this card,Whether to continue?") \
    X(APP_ConfirmDeleteCards, "APP_ConfirmDeleteCards", "Will delete the selected cards,Whether to continue?") \
    X(APP_ConfirmClearCards, "APP_ConfirmClearCards", "Will clear the list of all cards,Whether to continue?") \
    X(APP_DeleteComplete, "APP_DeleteComplete", "Successed delete selected cards from device") \
    X(APP_NoSelectedCard, "APP_NoSelectedCard", "There no card selected") \
    X(APP_CardAddToDevice, "APP_CardAddToDevice", "This card is added to device") \
    X(APP_BackupComplete, "APP_BackupComplete", "Backup access data completed") \
    X(APP_RestoreSucc, "APP_RestoreSucc", "Restore access data successed") \
    X(APP_ManageCardAddSucc, "APP_ManageCardAddSucc", "Successed set this manange card") \
    X(APP_CommunicationFailure, "APP_CommunicationFailure", "Communication Failure,Please try again!") \
    X(APP_CommError, "APP_CommError", "Communication error!") \
    X(APP_AlreadyExistsCardNo, "APP_AlreadyExistsCardNo", "This card No. already exist!") \
    X(APP_CardNoLengthError, "APP_CardNoLengthError", "Card No. length must be 8!") \
    X(APP_CardNoMustBeNumber, "APP_CardNoMustBeNumber", "Card No. must be composed of numbers!") \
    X(APP_CardNoRangeError, "APP_CardNoRangeError", "Card No. outside the normal range!") \
    X(APP_ConfirmClearAccessData, "APP_ConfirmClearAccessData", "Will have to clear the access control data, Whether to continue?") \
    X(APP_ClearAccessDataSucc, "APP_ClearAccessDataSucc", "The acccess data have been removed!") \
    X(APP_ClearAccessDataFail, "APP_ClearAccessDataFail", "Clear Access Data Failure,Please try again!") \
    X(APP_NotSupportAccess, "APP_NotSupportAccess", "This device not support access") \
    X(APP_QuerySaveAccessFile, "APP_QuerySaveAccessFile", "The access data changed,Do you want save?") \
    X(APP_Support, "APP_Support", "Support") \
    X(APP_NotSupport, "APP_NotSupport", "Not Support") \
    X(APP_ImportAccessSucc, "APP_ImportAccessSucc", "Import completed, %d cards added") \
    X(APP_InputCardNo, "APP_InputCardNo", "Please input card No.") \
    X(APP_MaxCardError, "APP_MaxCardError", "The card count must be less than 1000!") \
    X(APP_UserManageCardSameError, "APP_UserManageCardSameError", "The user card can't be same as master card!") \
    X(APP_InvalidFile, "APP_InvalidFile", "Invalid file") \
    X(APP_UploadingDevProperty, "APP_UploadingDevProperty", "Uploading device property....") \
    X(APP_UploadingProjectName, "APP_UploadingProjectName", "Uploading project name") \
    X(APP_UploadingDeviceName, "APP_UploadingDeviceName", "Uploading device name") \
    X(APP_UploadingNameList, "APP_UploadingNameList", "Uploading name list %d") \
    X(APP_Online, "APP_Online", "Online") \
    X(APP_Offline, "APP_Offline", "Offline") \
    X(APP_ReadError, "APP_ReadError", "Error") \
    X(APP_ReadNewDevice, "APP_ReadNewDevice", "Find a new device,read all info of this device or not?") \
    X(APP_Succ, "APP_Succ", "Success") \
    X(APP_Test, "APP_Test", "Test") \
    X(APP_StopTraceAgain, "APP_StopTraceAgain", "Stop trace failed,Please try again!") \
    X(APP_InvalidDeviceLink, "APP_InvalidDeviceLink", "Invalid device model,Please connect valid device") \
    X(Label_MM_File, "Label_MM_File", "File") \
    X(Label_MM_Setting, "Label_MM_Setting", "Setting") \
    X(Label_MM_Help, "Label_MM_Help", "Help") \
    X(Label_MM_File_New, "Label_MM_File_New", "New") \
    X(Label_MM_File_Open, "Label_MM_File_Open", "Open") \
    X(Label_MM_File_Save, "Label_MM_File_Save", "Save") \
    X(Label_MM_File_SaveAs, "Label_MM_File_SaveAs", "Save As") \
    X(Label_MM_File_Exit, "Label_MM_File_Exit", "Exit") \
    X(Label_MM_Setting_Com, "Label_MM_Setting_Com", "Com Setting") \
    X(Label_MM_Setting_Language, "Label_MM_Setting_Language", "Language") \
    X(Language_English, "Language_English", "English") \
    X(Language_French, "Language_French", "French") \
    X(Language_German, "Language_German", "German") \
    X(Language_Italian, "Language_Italian", "Italian") \
    X(Language_Portuguese, "Language_Portuguese", "Portuguese") \
    X(Language_Spanish, "Language_Spanish", "Spanish") \
    X(Language_Russian, "Language_Russian", "Russian") \
    X(Language_Turkish, "Language_Turkish", "Turkish") \
    X(Language_Slovak, "Language_Slovak", "Slovak") \
    X(Language_Czech, "Language_Czech", "Czech") \
    X(Label_MM_Help_Content, "Label_MM_Help_Content", "Content") \
    X(Label_MM_Help_ViewLog, "Label_MM_Help_ViewLog", "View Log") \
    X(Title_ComSetting, "Title_ComSetting", "Com Setting") \
    X(Title_InputCard, "Title_InputCard", "Input Card") \
    X(Title_CardView, "Title_CardView", "Card View") \
    X(Title_MCardSetting, "Title_MCardSetting", "Setting Manage Card") \
    X(Btn_OK, "Btn_OK", "&OK") \
    X(Btn_Cancel, "Btn_Cancel", "&Cancel") \
    X(Btn_Delete, "Btn_Delete", "Delete") \
    X(Btn_SelAll, "Btn_SelAll", "Select All") \
    X(Btn_UnSelAll, "Btn_UnSelAll", "Unselect All") \
    X(Label_ComPort, "Label_ComPort", "Com Port") \
    X(Label_BaudRate, "Label_BaudRate", "Baud Rate") \
    X(Label_CardNo, "Label_CardNo", "Card No.:") \
    X(Label_UserCode, "Label_UserCode", "User Code:") \
    X(Label_MasterCard_Add, "Label_MasterCard_Add", "Master Card (for Add):") \
    X(Label_MasterCard_Delete, "Label_MasterCard_Delete", "Master Card (for Delete):") \
    X(Label_TotalCardCount, "Label_TotalCardCount", "Total Card Count:") \
    X(Label_MCardAdd, "Label_MCardAdd", "Card For Add:") \
    X(Label_MCardDelete, "Label_MCardDelete", "Card For Delete:") \
    X(Field_UserCode, "Field_UserCode", "User Code") \
    X(Field_CardNo, "Field_CardNo", "Card No.") \
    X(Field_Selected, "Field_Selected", "Selected") \
    X(Label_PageInfo, "Label_PageInfo", "Information") \
    X(Label_PageParam, "Label_PageParam", "Parameter") \
    X(Label_PageAdvParam, "Label_PageAdvParam", "Advance") \
    X(Label_PageAccess, "Label_PageAccess", "Access Control") \
    X(Label_PageDebug, "Label_PageDebug", "Debug") \
    X(Label_PageTrace, "Label_PageTrace", "Trace") \
    X(Label_GBDeviceInfo, "Label_GBDeviceInfo", "Device Information") \
    X(Label_GBInstallInfo, "Label_GBInstallInfo", "Installer’s Information Tags") \
    X(Label_PModel, "Label_PModel", "Model") \
    X(Label_PHardVersion, "Label_PHardVersion", "Hardware Version") \
    X(Label_PSoftVersion, "Label_PSoftVersion", "Software Version") \
    X(Label_PSerialNo, "Label_PSerialNo", "Serial No.") \
    X(Label_PAccessControl, "Label_PAccessControl", "Access Control") \
    X(Label_PAccessCardNumber, "Label_PAccessCardNumber", "Access Card Number") \
    X(Label_PWorkVoltage, "Label_PWorkVoltage", "Work Voltage") \
    X(Label_PStandByVoltage, "Label_PStandByVoltage", "Standby Voltage") \
    X(Label_PProjectName, "Label_PProjectName", "Project Name") \
    X(Label_PBlockName, "Label_PBlockName", "Block Name") \
    X(Label_PDevUnLink, "Label_PDevUnLink", "Please connect device") \
    X(Label_PDevLink, "Label_PDevLink", "Device connected") \
    X(Btn_ClearTags, "Btn_ClearTags", "Clear Tags") \
    X(Btn_DownloadTags, "Btn_DownloadTags", "Download Tags") \
    X(Btn_Upload, "Btn_Upload", "Upload") \
    X(Btn_UploadHint, "Btn_UploadHint", "To upload all informations from device and display") \
    X(Label_GBDevParam, "Label_GBDevParam", "Device Parameter") \
    X(Label_PMonitorTiming, "Label_PMonitorTiming", "Monitor Timing ") \
    X(Label_PCameraSwitchTiming, "Label_PCameraSwitchTiming", "Camera Switch Timing ") \
    X(Label_PWaitTiming, "Label_PWaitTiming", "Wait Timing ") \
    X(Label_PTalkTiming, "Label_PTalkTiming", "Talk Timing ") \
    X(Label_PUnLockTiming, "Label_PUnLockTiming", "Unlock Timing") \
    X(Label_PMonSpeak, "Label_PMonSpeak", "Mon Speak") \
    X(Label_PMonUnlock, "Label_PMonUnlock", "Mon Unlock") \
    X(Label_PUnLockRelay, "Label_PUnLockRelay", "Unlock Relay") \
    X(Label_PRingNumbers, "Label_PRingNumbers", "Ring Numbers") \
    X(Label_FMonitorTiming, "Label_FMonitorTiming", "To set Limitation of Monitoring operation.") \
    X(Label_FCameraSwitchTiming, "Label_FCameraSwitchTiming", "To set switch time when multi Door Stations are installed.") \
    X(Label_FWaitTiming, "Label_FWaitTiming", "To set called Monitor’s wait and ring time.") \
    X(Label_FTalkTiming, "Label_FTalkTiming", "To set Limitation of Monitor’s talking operation.") \
    X(Label_FUnLockTiming, "Label_FUnLockTiming", "To set how long the door keeps open after unlock.") \
    X(Label_FMonSpeak, "Label_FMonSpeak", "To enable Monitor speak to Door Station in Monitoring.") \
    X(Label_FMonUnlock, "Label_FMonUnlock", "To enable Monitor open the door in Monitoring.") \
    X(Label_FUnLockRelay, "Label_FUnLockRelay", "To select the unlock relay dry contact type.") \
    X(Label_FRingNumbers, "Label_FRingNumbers", "To set ring numbers of the Monitor ") \
    X(Label_PRestoreToDefault, "Label_PRestoreToDefault", "Retrieve default value of listed parameters") \
    X(Label_PDownLoadParam, "Label_PDownLoadParam", "Download all listed parameters to online Device") \
    X(Btn_ResetParams, "Btn_ResetParams", "Restore To Default") \
    X(Btn_ParameterDownload, "Btn_ParameterDownload", "Download Parameter") \
    X(Label_Disabled, "Label_Disabled", "Disabled") \
    X(Label_Enabled, "Label_Enabled", "Enabled") \
    X(Label_Disable, "Label_Disable", "Disable") \
    X(Label_Enable, "Label_Enable", "Enable") \
    X(Label_EnableAndClose, "Label_EnableAndClose", "Enable and close") \
    X(Label_EnableAndCloseIn5s, "Label_EnableAndCloseIn5s", "Enable and close in 5s") \
    X(Label_NormallyOpen, "Label_NormallyOpen", "Normally Open") \
    X(Label_NormallyClose, "Label_NormallyClose", "Normally Close") \
    X(Label_RingOnce, "Label_RingOnce", "Ring Once") \
    X(Label_RingTwice, "Label_RingTwice", "Ring Twice") \
    X(Label_RingThrice, "Label_RingThrice", "Ring Thrice") \
    X(Label_CycleRing, "Label_CycleRing", "Cycle Ring") \
    X(Label_PCardMemory, "Label_PCardMemory", "Card Memory") \
    X(Label_PDoorplateMode, "Label_PDoorplateMode", "Doorplate Mode") \
    X(Label_PDSIMTalking, "Label_PDSIMTalking", "DS-IM Talking") \
    X(Label_PDSNTTalking, "Label_PDSNTTalking", "DS-NT Talking") \
    X(Label_PToneSelect, "Label_PToneSelect", "Tone Select") \
    X(Label_PToneVolume, "Label_PToneVolume", "Tone Volume") \
    X(Label_PDateMode, "Label_PDateMode", "Date Mode") \
    X(Label_PTimeMode, "Label_PTimeMode", "Time Mode") \
    X(Label_PNameListDisplayMode, "Label_PNameListDisplayMode", "NameList Display Mode") \
    X(Label_PWorkingMode, "Label_PWorkingMode", "Working Mode") \
    X(Label_PDisplayMode, "Label_PDisplayMode", "Display Mode") \
    X(Label_FNameListDisplayMode, "Label_FNameListDisplayMode", "To set NameList display mode") \
    X(Label_FWorkingMode, "Label_FWorkingMode", "To set working mode") \
    X(Label_FDisplayMode, "Label_FDisplayMode", "To set display mode") \
    X(Label_FTimeMode, "Label_FTimeMode", "To set time mode") \
    X(Label_FCardMemory, "Label_FCardMemory", "To set Card Memory") \
    X(Label_FDoorplateMode, "Label_FDoorplateMode", "To set Doorplate Mode") \
    X(Label_FDSIMTalking, "Label_FDSIMTalking", "To set DS-IM Talking") \
    X(Label_FDSNTTalking, "Label_FDSNTTalking", "To set DS-NT Talking") \
    X(Label_FToneSelect, "Label_FToneSelect", "To set Tone") \
    X(Label_FToneVolume, "Label_FToneVolume", "To set Tone volume") \
    X(Label_FDateMode, "Label_FDateMode", "To set date mode") \
    X(Label_PUnlockCode1, "Label_PUnlockCode1", "Unlock Code 1") \
    X(Label_PUnlockCode2, "Label_PUnlockCode2", "Unlock Code 2") \
    X(Label_PInputMode, "Label_PInputMode", "Input Mode") \
    X(Label_PRoomTableMode, "Label_PRoomTableMode", "Room Table Mode") \
    X(Label_PCallCount, "Label_PCallCount", "Call Count") \
    X(Label_PSuccCallCount, "Label_PSuccCallCount", "Succeed Call Count") \
    X(Label_PUnlockCount, "Label_PUnlockCount", "Unlock Count") \
    X(Label_PAddress, "Label_PAddress", "Address") \
    X(Label_PLanguage, "Label_PLanguage", "Language") \
    X(Label_FUnlockCode1, "Label_FUnlockCode1", "To set unlock code 1") \
    X(Label_FUnlockCode2, "Label_FUnlockCode2", "To set unlock code 2") \
    X(Label_FInputMode, "Label_FInputMode", "To set input mode") \
    X(Label_FRoomTableMode, "Label_FRoomTableMode", "To set roome table mode") \
    X(Label_FCallCount, "Label_FCallCount", "the total count of call") \
    X(Label_FSuccCallCount, "Label_FSuccCallCount", "the total count of succeed call") \
    X(Label_FUnlockCount, "Label_FUnlockCount", "the total count of unlock") \
    X(Label_FAddress, "Label_FAddress", "The DS address") \
    X(Label_FLanguage, "Label_FLanguage", "The interface language") \
    X(Label_Language1, "Label_Language1", "English") \
    X(Label_Language2, "Label_Language2", "Frensh") \
    X(Label_Language3, "Label_Language3", "Spanish") \
    X(Label_Language4, "Label_Language4", "Italian") \
    X(Label_Language5, "Label_Language5", "German") \
    X(Label_Language6, "Label_Language6", "Dutch") \
    X(Label_Language7, "Label_Language7", "Portuguese") \
    X(Label_Language8, "Label_Language8", "Simplified Chinese") \
    X(Label_Language9, "Label_Language9", "Traditional chinese") \
    X(Label_Language10, "Label_Language10", "Greek") \
    X(Label_Language11, "Label_Language11", "Turkish") \
    X(Label_Language12, "Label_Language12", "Polish") \
    X(Label_Language13, "Label_Language13", "Russian") \
    X(Label_RoomTableMode1, "Label_RoomTableMode1", "use room table and default rule") \
    X(Label_RoomTableMode2, "Label_RoomTableMode2", "use room table only") \
    X(Label_PAdvRestoreToDefault, "Label_PAdvRestoreToDefault", "Retrieve default value of listed parameters") \
    X(Label_PDownLoadAdvParam, "Label_PDownLoadAdvParam", "Download all listed parameters to online Device") \
    X(Label_CardMemory_0, "Label_CardMemory_0", "Store in local") \
    X(Label_CardMemory_1, "Label_CardMemory_1", "Store in KZ-IPC") \
    X(Label_DoorplateMode_0, "Label_DoorplateMode_0", "Call on two keys press") \
    X(Label_DoorplateMode_1, "Label_DoorplateMode_1", "Call on two keys press and \"#\" key press") \
    X(Label_DSIMTalking_0, "Label_DSIMTalking_0", "Voice Switch") \
    X(Label_DSIMTalking_1, "Label_DSIMTalking_1", "Normal") \
    X(Label_DSNTTalking_0, "Label_DSNTTalking_0", "Voice Switch") \
    X(Label_DSNTTalking_1, "Label_DSNTTalking_1", "Normal") \
    X(Label_ToneSelect_1, "Label_ToneSelect_1", "Tone 1") \
    X(Label_ToneSelect_2, "Label_ToneSelect_2", "Tone 2") \
    X(Label_ToneSelect_3, "Label_ToneSelect_3", "Tone 3") \
    X(Label_ToneSelect_4, "Label_ToneSelect_4", "Tone 4") \
    X(Label_ToneSelect_5, "Label_ToneSelect_5", "Tone 5") \
    X(Label_ToneSelect_6, "Label_ToneSelect_6", "Tone 6") \
    X(Label_ToneSelect_7, "Label_ToneSelect_7", "Tone 7") \
    X(Label_ToneSelect_8, "Label_ToneSelect_8", "Tone 8") \
    X(Label_ToneSelect_9, "Label_ToneSelect_9", "Tone 9") \
    X(Label_ToneSelect_10, "Label_ToneSelect_10", "Tone 10") \
    X(Label_ToneSelect_11, "Label_ToneSelect_11", "Tone 11") \
    X(Label_ToneSelect_12, "Label_ToneSelect_12", "Tone 12") \
    X(Label_DateMode_0, "Label_DateMode_0", "D-M-Y") \
    X(Label_DateMode_1, "Label_DateMode_1", "M-D-Y") \
    X(Label_TimeMode_0, "Label_TimeMode_0", "24-Hour") \
    X(Label_TimeMode_1, "Label_TimeMode_1", "12-Hour") \
    X(Label_NameListDisplayMode_0, "Label_NameListDisplayMode_0", "Simulator update display") \
    X(Label_NameListDisplayMode_1, "Label_NameListDisplayMode_1", "KZ-Config download") \
    X(Label_WorkingMode_0, "Label_WorkingMode_0", "系统型") \
    X(Label_WorkingMode_1, "Label_WorkingMode_1", "单户型") \
    X(Label_DisplayMode_0, "Label_DisplayMode_0", "呼叫通话时显示来访者自身图像") \
    X(Label_DisplayMode_1, "Label_DisplayMode_1", "呼叫通话时显示ICON界面") \
    X(Label_AccessPager_Device, "Label_AccessPager_Device", "Device Operation") \
    X(Label_AccessPager_File, "Label_AccessPager_File", "File Operation") \
    X(Btn_BackupAccess, "Btn_BackupAccess", "Backup to File") \
    X(Btn_RestoreAccess, "Btn_RestoreAccess", "Restore From File") \
    X(Btn_AddAccess, "Btn_AddAccess", "Add Card") \
    X(Btn_DeleteAccess, "Btn_DeleteAccess", "Delete Card") \
    X(Btn_ViewCard, "Btn_ViewCard", "View Card") \
    X(Btn_ClearCard, "Btn_ClearCard", "Clear Card") \
    X(Btn_SettingManangerCard, "Btn_SettingManangerCard", "Setup Master Card") \
    X(Label_FBackupToFile, "Label_FBackupToFile", "To upload card data from device and save to a backup file.") \
    X(Label_FRestoreFromFile, "Label_FRestoreFromFile", "To select a card data backup file and download, note that old cards will be lost!") \
    X(Label_FAddCard, "Label_FAddCard", "To add User Cards to device directly.") \
    X(Label_FDeleteCard, "Label_FDeleteCard", "To delete User Cards from device directly.") \
    X(Label_FViewCard, "Label_FViewCard", "To view the User Cards information.") \
    X(Label_ClearCard, "Label_ClearCard", "To clear User Cards of device, please be careful.") \
    X(Label_FSetMasterCard, "Label_FSetMasterCard", "To display and change Master Cards of device.") \
    X(Label_FAccessOperationNote, "Label_FAccessOperationNote", "Note:   Device must be connected before operation!") \
    X(Btn_NewAccessFile, "Btn_NewAccessFile", "New") \
    X(Btn_OpenAccessFile, "Btn_OpenAccessFile", "Open") \
    X(Btn_SaveAccessFile, "Btn_SaveAccessFile", "Save") \
    X(Btn_SaveAsAccessFile, "Btn_SaveAsAccessFile", "Save As") \
    X(Btn_Importfromdevice, "Btn_Importfromdevice", "Append From Device") \
    X(Btn_ImportfromFile, "Btn_ImportfromFile", "Append From File") \
    X(Btn_DownloadFile, "Btn_DownloadFile", "Download To Device") \
    X(Label_GB_CardList, "Label_GB_CardList", "Card List") \
    X(Label_PCurrFileName, "Label_PCurrFileName", "Current File Name:") \
    X(Btn_AccessFileAdd, "Btn_AccessFileAdd", "Add") \
    X(Btn_AccessFileDelete, "Btn_AccessFileDelete", "Delete") \
    X(Btn_ClearFileCard, "Btn_ClearFileCard", "Clear All") \
    X(Label_PQuickScanInput, "Label_PQuickScanInput", "Quick Scan Input") \
    X(Label_PUserCode, "Label_PUserCode", "User Code") \
    X(Label_PCardNo, "Label_PCardNo", "Card No.") \
    X(Label_PTotalCardCount, "Label_PTotalCardCount", "Total Card Count:") \
    X(Label_Chk_ScanFromDevice, "Label_Chk_ScanFromDevice", "Scan From Device") \
    X(Field_Query_AccessUserCode, "Field_Query_AccessUserCode", "User Code") \
    X(Field_Query_AccessCardNo, "Field_Query_AccessCardNo", "Card No.") \
    X(Label_PDebugUserCode, "Label_PDebugUserCode", "User Code") \
    X(Btn_OnlineCheck, "Btn_OnlineCheck", "Online Check ") \
    X(Btn_Diagnose, "Btn_Diagnose", "Diagnose") \
    X(Btn_PrintDebug, "Btn_PrintDebug", "Print") \
    X(Btn_ExportDebug, "Btn_ExportDebug", "Export") \
    X(Field_Query_DebugAddress, "Field_Query_DebugAddress", "User Code") \
    X(Field_Query_DebugRoomNo, "Field_Query_DebugRoomNo", "Room No.") \
    X(Field_Query_DebugName, "Field_Query_DebugName", "Name Lable") \
    X(Field_Query_DebugFDDip, "Field_Query_DebugFDDip", "Monitor Dip") \
    X(Field_Query_DebugWorkVoltage, "Field_Query_DebugWorkVoltage", "Working Voltage") \
    X(Field_Query_DebugStandbyVoltage, "Field_Query_DebugStandbyVoltage", "Standby Voltage") \
    X(Field_Query_DebugOnline, "Field_Query_DebugOnline", "Online") \
    X(Btn_StartTrace, "Btn_StartTrace", "Start Trace") \
    X(Btn_StopTrace, "Btn_StopTrace", "Stop Trace") \
    X(Btn_ClearTrace, "Btn_ClearTrace", "Clear Trace") \
    X(Btn_PrintTrace, "Btn_PrintTrace", "Print") \
    X(Btn_ExportTrace, "Btn_ExportTrace", "Export") \
    X(Field_Query_TraceNo, "Field_Query_TraceNo", "No.") \
    X(Field_Query_TraceTraceTime, "Field_Query_TraceTraceTime", "Time") \
    X(Field_Query_TraceTransSucc, "Field_Query_TraceTransSucc", "Transfer Statu") \
    X(Field_Query_TraceSrcAddr, "Field_Query_TraceSrcAddr", "Source Address") \
    X(Field_Query_TraceDestAddr, "Field_Query_TraceDestAddr", "Destination Address") \
    X(Field_Query_TraceTransCode, "Field_Query_TraceTransCode", "Command Code") \
    X(Field_Query_TraceTransData, "Field_Query_TraceTransData", "Command Data") \
    X(Label_TraceReport_Title, "Label_TraceReport_Title", "Trace") \
    X(Label_TraceReport_Number, "Label_TraceReport_Number", "Number") \
    X(Label_TraceReport_Time, "Label_TraceReport_Time", "Time") \
    X(Label_TraceReport_Statu, "Label_TraceReport_Statu", "Statu") \
    X(Label_TraceReport_SourceAddr, "Label_TraceReport_SourceAddr", "Source") \
    X(Label_TraceReport_DestAddr, "Label_TraceReport_DestAddr", "Destination") \
    X(Label_TraceReport_Code, "Label_TraceReport_Code", "Code") \
    X(Label_TraceReport_CmdData, "Label_TraceReport_CmdData", "Command Data") \
    X(Label_DiagnoseReport_Title, "Label_DiagnoseReport_Title", "Diagnose") \
    X(Label_DiagnoseReport_UserCode, "Label_DiagnoseReport_UserCode", "User Code") \
    X(Label_DiagnoseReport_RoomNo, "Label_DiagnoseReport_RoomNo", "Room No.") \
    X(Label_DiagnoseReport_Name, "Label_DiagnoseReport_Name", "Name") \
    X(Label_DiagnoseReport_Online, "Label_DiagnoseReport_Online", "Online") \
    X(Label_DiagnoseReport_WorkVoltage, "Label_DiagnoseReport_WorkVoltage", "Working Voltage") \
    X(Label_DiagnoseReport_StandByVoltage, "Label_DiagnoseReport_StandByVoltage", "Standby Voltage") \
    X(Label_DiagnoseReport_Dip, "Label_DiagnoseReport_Dip", "Dip") \
    X(Label_OnlineReport_Title, "Label_OnlineReport_Title", "Online Check") \
    X(Label_OnlineReport_UserCode, "Label_OnlineReport_UserCode", "User Code") \
    X(Label_OnlineReport_RoomNo, "Label_OnlineReport_RoomNo", "Room No.") \
    X(Label_OnlineReport_Name, "Label_OnlineReport_Name", "Name") \
    X(Label_OnlineReport_MonitorDip, "Label_OnlineReport_MonitorDip", "Monitor Dip") \
    X(APP_ConfirmClearWithoutBackup, "APP_ConfirmClearWithoutBackup", "The cards of the device could not be read for a backup. Clear them without a backup?") \
    X(Field_Query_TraceTransName, "Field_Query_TraceTransName", "Name") \
    X(Label_TraceReport_Filter, "Label_TraceReport_Filter", "Filter") \
    X(APP_ConfirmReadAdvCodes, "APP_ConfirmReadAdvCodes", "The unlock codes or the input mode are empty. Read them from the device first, then download the parameters?") \
    X(APP_PortNoSuchPort, "APP_PortNoSuchPort", "%1: no such port") \
    X(APP_PortBusy, "APP_PortBusy", "%1: busy (held by another program)") \
    X(APP_PortPermissionDenied, "APP_PortPermissionDenied", "%1: permission denied \u2014 add your user to the dialout group") \
    X(APP_PortRefusedBaud, "APP_PortRefusedBaud", "%1: the port refused %2 baud 8N1") \
    X(APP_PortNotSerial, "APP_PortNotSerial", "%1: not a serial port") \
    X(APP_PortLost, "APP_PortLost", "%1: the port was lost (%2)") \
    X(APP_PortHangUp, "APP_PortHangUp", "hang-up") \
    X(APP_PortAdviceNoSuchPort, "APP_PortAdviceNoSuchPort", "Check that the converter is plugged in and that the port number is right (Setting, Com Setting).") \
    X(APP_PortAdviceBusy, "APP_PortAdviceBusy", "Another program (or a second copy of this one) holds the port: close it first.") \
    X(APP_PortAdvicePermission, "APP_PortAdvicePermission", "Add your user to the dialout group (sudo usermod -aG dialout $USER), then log in again.") \
    X(APP_PortAdviceBaud, "APP_PortAdviceBaud", "The driver does not take %1 baud.") \
    X(APP_PortAdviceLost, "APP_PortAdviceLost", "The converter was unplugged or failed; the port is opened again as soon as the converter is plugged back in.") \
    X(Label_PortPresent, "Label_PortPresent", "present") \
    X(Label_PortNotPresent, "Label_PortNotPresent", "not present") \
    X(Label_NotAPortNumber, "Label_NotAPortNumber", "not a port number") \
    X(APP_NoSuchFile, "APP_NoSuchFile", "Cannot read \"%1\": no such file.") \
    X(APP_FileNotExist, "APP_FileNotExist", "The file \"%1\" does not exist.") \
    X(APP_ConfirmReplaceFile, "APP_ConfirmReplaceFile", "\"%1\" already exists. Replace it?") \
    X(APP_NothingImported, "APP_NothingImported", "Nothing was imported.") \
    X(APP_CsvLineError, "APP_CsvLineError", "Line %1: %2 Nothing was imported.") \
    X(APP_CsvQuoteNotClosed, "APP_CsvQuoteNotClosed", "Line %1: a quoted field is not closed.") \
    X(APP_CsvColumns, "APP_CsvColumns", "the columns must be \"%1\".") \
    X(APP_CsvFieldCount, "APP_CsvFieldCount", "the number of fields is %1, not %2.") \
    X(APP_CsvCardNo, "APP_CsvCardNo", "Card No. \"%1\": %2") \
    X(APP_CsvUserCode, "APP_CsvUserCode", "User Code \"%1\": it must be 00 to 32.") \
    X(APP_CsvAddress, "APP_CsvAddress", "Address: \"%1\" is not an address from 1 to %2.") \
    X(APP_CsvAddressTwice, "APP_CsvAddressTwice", "Address: %1 is listed twice.") \
    X(APP_CsvTooLong, "APP_CsvTooLong", "%1: \"%2\" is longer than %3 bytes.") \
    X(APP_RoomUserCodeTooLong, "APP_RoomUserCodeTooLong", "The user code \"%1\" of address %2 is longer than %3 bytes. Nothing was sent to the device.") \
    X(APP_BackupFolderError, "APP_BackupFolderError", "Cannot create the folder \"%1\".") \
    X(APP_BackupBeforeClearFail, "APP_BackupBeforeClearFail", "The device's cards could not be saved before clearing. Nothing was cleared.") \
    X(APP_BackupSavedIn, "APP_BackupSavedIn", "The cards the device held before are saved in \"%1\".") \
    X(APP_FieldLengthError, "APP_FieldLengthError", "%1 must be exactly %2 bytes long, not %3. Nothing was sent to the device.") \
    X(APP_UploadingCallTable, "APP_UploadingCallTable", "Uploading Room Table...") \
    X(APP_UnexpectedError, "APP_UnexpectedError", "Unexpected error.") \
    X(Label_ImportCsv, "Label_ImportCsv", "Import CSV") \
    X(Label_ExportCsv, "Label_ExportCsv", "Export CSV") \
    X(Title_ViewLog, "Title_ViewLog", "View Log") \
    X(Label_AdvPart1, "Label_AdvPart1", "Part 1") \
    X(Label_AdvPart2, "Label_AdvPart2", "Part 2") \
    X(Label_FilterDeviceFile, "Label_FilterDeviceFile", "Device File") \
    X(Label_FilterCardFile, "Label_FilterCardFile", "Access Card File") \
    X(Label_FilterCsvFile, "Label_FilterCsvFile", "CSV File") \
    X(Label_FilterTextFile, "Label_FilterTextFile", "Text File") \
    X(Label_FilterAllFiles, "Label_FilterAllFiles", "All Files") \
    X(Title_ExportOnlineCheck, "Title_ExportOnlineCheck", "Export Online Check Results") \
    X(Title_ExportDiagnose, "Title_ExportDiagnose", "Export Diagnosis Results") \
    X(Title_ExportTrace, "Title_ExportTrace", "Export Trace") \
    X(Label_ReportPage, "Label_ReportPage", "Page %1 of %2") \
    X(Label_FindCardNo, "Label_FindCardNo", "Find card No.") \
    X(Label_ShowSecret, "Label_ShowSecret", "Show %1") \
    X(Btn_Yes, "Btn_Yes", "&Yes") \
    X(Btn_No, "Btn_No", "&No") \
    X(APP_CannotPrint, "APP_CannotPrint", "Cannot print \"%1\": the printer did not start.") \
    X(APP_UnknownFileKind, "APP_UnknownFileKind", "\"%1\" is neither a device file (*.ddx) nor an access card file (*.acd).") \
    X(Label_PortDevice, "Label_PortDevice", "Device on this port") \
    X(Label_WorkStatus, "Label_WorkStatus", "Status") \
    X(Label_WorkProgress, "Label_WorkProgress", "Progress") \
    X(Label_LogLines, "Label_LogLines", "Log") \
    X(Label_RangeFirst, "Label_RangeFirst", "first") \
    X(Label_RangeLast, "Label_RangeLast", "last") \
    X(APP_PortStalled, "APP_PortStalled", "%1: the converter does not take data (hardware flow control?)") \
    X(APP_PortAdviceStalled, "APP_PortAdviceStalled", "Writes to the converter do not finish: a converter that waits for CTS or DSR, or one that has hung, holds them. Check its wiring and power, or unplug it and plug it in again.") \
    X(APP_NetNoSuchHost, "APP_NetNoSuchHost", "%1: no such host") \
    X(APP_NetRefused, "APP_NetRefused", "%1: connection refused") \
    X(APP_NetNoAnswer, "APP_NetNoAnswer", "%1: host does not answer") \
    X(APP_NetLost, "APP_NetLost", "%1: connection lost") \
    X(APP_NetAdviceNoSuchHost, "APP_NetAdviceNoSuchHost", "Check the host name (Setting, Com Setting), or use the device server's IP address.") \
    X(APP_NetAdviceRefused, "APP_NetAdviceRefused", "The host takes no connection at that port: check the port number and that the device server is running; some take one client at a time.") \
    X(APP_NetAdviceNoAnswer, "APP_NetAdviceNoAnswer", "Check the network (cable, VPN, firewall) and that the device server is switched on.") \
    X(APP_NetAdviceLost, "APP_NetAdviceLost", "The device server closed the connection or the network failed; the link comes back by itself when the server answers again.") \
    X(Label_Network, "Label_Network", "Network") \
    X(Label_NetHost, "Label_NetHost", "Host") \
    X(Label_NetPort, "Label_NetPort", "Port") \
    X(Label_NetProtocol, "Label_NetProtocol", "Protocol") \
    X(Label_NetRaw, "Label_NetRaw", "Raw TCP") \
    X(Label_NetRfc2217, "Label_NetRfc2217", "Telnet (RFC 2217)") \
    X(APP_NetBadAddress, "APP_NetBadAddress", "Enter the device server's host name or IP address and a port from 1 to 65535.") \
    X(Label_RoundTrip, "Label_RoundTrip", "round trip %1 ms") \
    X(APP_Demo, "APP_Demo", "demo") \
    X(APP_DemoFailed, "APP_DemoFailed", "The simulated door station could not be started: %1")

namespace Txt {
// Each row becomes an extern QString named by its identifier, so other code reads Txt::Btn_OK and
// the like directly. The definitions start at the English value, and LoadLanguageTexts and
// RestoreBuiltInTexts overwrite them in place rather than replacing the objects.
#define VZR40_DECLARE_TEXT(Ident, Key, English) extern QString Ident;
VZR40_NAMED_TEXTS(VZR40_DECLARE_TEXT)
#undef VZR40_DECLARE_TEXT
} // namespace Txt

// A row of the key table tells three things: how a language file names a text, which global to
// write, and what to put back. Rows follow the list's order, so the first OriginalTextCount of
// them are the original texts. A new text belongs at the end of the list. Inserting it earlier
// would push an original text past the count, where it stays English when a file lacks it, and
// would leave the new text empty in files without it.
struct TNamedText {
    // The key is not always equal to the identifier. The APP_Uploading_ row's key ends in a space,
    // and a file's name must carry that space too, since names are kept as they stand.
    QStringView Key;     // as written in a language file
    // Points at one of the Txt globals and is set for every table row. Writing through it changes
    // what every user of that Txt name sees from then on.
    QString *Text;       // the process-wide value
    // Views a static UTF-16 literal built from the row, so it stays valid for the whole run and
    // can be copied back any number of times.
    QStringView English; // built-in value
};

// All named texts in table order.
std::span<const TNamedText> NamedTexts();

// The first texts of the table are those every language file written for the
// original program holds; the texts after them came later, and a file that
// lacks one of those shows it in English.
inline constexpr std::size_t OriginalTextCount = 327;

// The named text for a key (compared without regard to case), or nullptr.
const TNamedText *FindNamedText(QStringView Key);

// Puts every named text back to its built-in English value.
void RestoreBuiltInTexts();
