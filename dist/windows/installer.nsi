; The Windows installer. It installs the program folder for everyone who uses
; the computer (Program Files, needs administrator rights) or only for the
; user who runs it (%LOCALAPPDATA%\Programs, needs none), chosen on a page or
; by /AllUsers or /CurrentUser; adds Start-menu entries, an entry in Apps
; (Add/Remove Programs) and the device (.ddx) and access-card (.acd) file
; types. An earlier install is upgraded where it is: its own uninstaller
; removes its files first. Uninstalling removes exactly what was installed;
; the user's settings and card backups in their own folders stay.
;
;   makensis -DVERSION=0.1 -DVERSION4=0.1.0.0 -DSOURCE=<program folder> \
;            -DFILES=<files.nsh> -DSIZE_KB=<size> -DOUTFILE=<setup.exe> \
;            [-DICON=<.ico>] [-DSIDE=<164x314 .bmp>] [-DSIGN=<command that signs %1>] \
;            installer.nsi
;
; FILES lists the program folder's files, one ${VZR40_ENTRY} "<folder>" "<name>"
; each, <folder> "." for the top (scripts/windows/installer.sh writes it).
;
; The installer runs with the rights it was started with (asInvoker). An
; install for all users is made by a second, silent copy of the installer
; that Windows starts with administrator rights (it asks for them) and the
; first copy waits for; the first copy keeps the pages, so the program
; started from the last page runs with the user's own rights, not with the
; administrator's that the install needed.

; A 64-bit installer for a 64-bit program (and Wine without 32-bit support).
Target amd64-unicode
!include MUI2.nsh
!include x64.nsh
!include LogicLib.nsh
!include nsDialogs.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define NAME "VZR40 Config"
!define PUBLISHER "VZR40 configuration tool maintainers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vzr40-config"
!define CLASSES "Software\Classes"
; Held by every running vzr40-config.exe and vzr40ctl.exe (MarkProgramRunning).
!define RUNNING_MUTEX "VZR40Config.Running"
!define DEMO_ENTRY "Try with a simulated door station"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
RequestExecutionLevel user
ManifestSupportedOS Win10
ManifestDPIAware true
ManifestLongPathAware true
!ifndef COMPRESSOR
  !define COMPRESSOR "/SOLID lzma"
!endif
SetCompressor ${COMPRESSOR}
BrandingText "${NAME} ${VERSION}"
; A file that cannot be replaced stops the install with Retry or Cancel,
; never Ignore and a mix of versions.
AllowSkipFiles off
!ifdef SIGN
  !finalize '${SIGN}'
  !uninstfinalize '${SIGN}'
!endif

VIProductVersion "${VERSION4}"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION4}"
VIAddVersionKey "FileDescription" "${NAME} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright 2026 the authors of the VZR40 configuration tool"

Var AllUsers      ; 1: for everyone, in Program Files; 0: only for this user
Var ModeGiven     ; 1 when the command line or an earlier install chose it
Var GivenDir      ; the folder of /D=, or ""
Var Earlier       ; the folder of the earlier install being upgraded, or ""
Var EarlierVersion
Var Elevated      ; 1 with an administrator's full rights
Var ElevatedCopy  ; 1 in the copy started for an install for all users
Var RadioAll
Var RadioMe

!define MUI_ABORTWARNING
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!ifdef SIDE
  !define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE}"
!endif

Page custom ModePage ModePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_PRE DirectoryPre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW DirectoryShow
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_CUSTOMFUNCTION_SHOW InstFilesShow
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\vzr40-config.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${NAME} now"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; ---- shared by the installer and the uninstaller

!macro VZR40_SHARED un
; $Elevated = 1 when this process may write to Program Files and HKLM.
Function ${un}FindRights
  StrCpy $Elevated 0
  ; TOKEN_QUERY, TokenElevation
  System::Call 'advapi32::OpenProcessToken(p -1, i 8, *p .r1) i .r0'
  ${If} $0 != 0
    System::Call 'advapi32::GetTokenInformation(p r1, i 20, *i .r2, i 4, *i) i .r0'
    ${If} $0 != 0
    ${AndIf} $2 != 0
      StrCpy $Elevated 1
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
FunctionEnd

; $0 = 1 while a copy of the program runs: its mutex is there (a copy in
; this logon session; one of another user is there but not ours to open), or a
; program file in the folder $R9 cannot be opened for writing (a copy in
; another logon session runs it).
Function ${un}IsRunning
  StrCpy $0 0
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r1 ?e'
  Pop $2
  ${If} $1 != 0
    System::Call 'kernel32::CloseHandle(p r1)'
    StrCpy $0 1
    Return
  ${EndIf}
  ${If} $2 == 5
    StrCpy $0 1
    Return
  ${EndIf}
  ${If} $R9 == ""
    Return
  ${EndIf}
  ${ForEach} $3 1 2 + 1
    ${If} $3 == 1
      StrCpy $4 "$R9\vzr40-config.exe"
    ${Else}
      StrCpy $4 "$R9\vzr40ctl.exe"
    ${EndIf}
    ${If} ${FileExists} $4
      ClearErrors
      FileOpen $5 $4 a
      ${If} ${Errors}
        StrCpy $0 1
        Return
      ${EndIf}
      FileClose $5
    ${EndIf}
  ${Next}
FunctionEnd

; Until no copy of the program runs from the folder $R9, asks the user to
; close it; Cancel, or a run without pages, aborts.
Function ${un}WaitUntilClosed
  ${Do}
    Call ${un}IsRunning
    ${If} $0 == 0
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${NAME} is running. Close every window of ${NAME} and every vzr40ctl command, then choose Retry." \
      /SD IDCANCEL IDRETRY +2
    Abort
  ${Loop}
FunctionEnd

; Starts this program again with administrator rights (Windows asks for
; them) and the arguments $R8, and waits for it: $0 is its exit code, or
; "refused" when Windows did not start it.
Function ${un}RunElevatedCopy
  ; SHELLEXECUTEINFOW, 112 bytes on 64-bit Windows, with
  ; SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC and SW_SHOWNORMAL; the "i 0"
  ; after nShow and after dwHotKey fill the gaps before the next pointer,
  ; and hProcess is the last member.
  System::Call '*(i 112, i 0x140, p $HWNDPARENT, w "runas", w "$EXEPATH", w "$R8", p 0, i 1, i 0, p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0) p .r1'
  System::Call 'shell32::ShellExecuteExW(p r1) i .r0'
  ${If} $0 == 0
    System::Free $1
    StrCpy $0 "refused"
    Return
  ${EndIf}
  System::Call '*$1(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r2)'
  System::Free $1
  System::Call 'kernel32::WaitForSingleObject(p r2, i -1)'
  System::Call 'kernel32::GetExitCodeProcess(p r2, *i .r0)'
  System::Call 'kernel32::CloseHandle(p r2)'
FunctionEnd
!macroend
!insertmacro VZR40_SHARED ""
!insertmacro VZR40_SHARED "un."

; ---- the installer

; The window's title names the step, as the taskbar and a screen reader
; show it.
!macro VZR40_STEP_TITLE text
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(^Name) Setup: ${text}"
!macroend

; Folder, Start menu and registry of the chosen mode, and the earlier install
; there.
Function ApplyMode
  ${If} $AllUsers == 1
    SetShellVarContext all
    ReadRegStr $Earlier HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $EarlierVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${Else}
    SetShellVarContext current
    ReadRegStr $Earlier HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $EarlierVersion HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ${EndIf}
  ${If} $Earlier != ""
    StrCpy $INSTDIR $Earlier
  ${ElseIf} $GivenDir != ""
    StrCpy $INSTDIR $GivenDir
  ${ElseIf} $AllUsers == 1
    StrCpy $INSTDIR "$PROGRAMFILES64\${NAME}"
  ${Else}
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${NAME}"
  ${EndIf}
FunctionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${NAME} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  Call FindRights
  ${If} $INSTDIR != "$PROGRAMFILES64\${NAME}"
    StrCpy $GivenDir $INSTDIR
  ${EndIf}

  ; For everyone unless told otherwise, or an earlier install of this user
  ; alone is there.
  StrCpy $AllUsers 1
  StrCpy $ModeGiven 0
  StrCpy $ElevatedCopy 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $ModeGiven 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 0
    StrCpy $ModeGiven 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/Elevated" $R1
  ${IfNot} ${Errors}
    StrCpy $ElevatedCopy 1
  ${EndIf}
  ${If} $ModeGiven == 0
    ReadRegStr $R2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $R3 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R2 != ""
      StrCpy $AllUsers 0
      StrCpy $ModeGiven 1
    ${ElseIf} $R3 != ""
      StrCpy $ModeGiven 1
    ${EndIf}
  ${EndIf}
  Call ApplyMode
  StrCpy $R9 $INSTDIR
  Call WaitUntilClosed
FunctionEnd

Function ModePage
  ${If} $ModeGiven == 1
    Abort
  ${EndIf}
  !insertmacro VZR40_STEP_TITLE "Installation Options"
  !insertmacro MUI_HEADER_TEXT "Choose Installation Options" "Who should ${NAME} be installed for?"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 0u 100% 12u "&Anyone who uses this computer (all users)"
  Pop $RadioAll
  ${NSD_CreateLabel} 12u 13u -12u 20u "Installs into Program Files. Windows asks for an administrator's rights."
  Pop $0
  ReadEnvStr $1 USERNAME
  ${NSD_CreateRadioButton} 0 40u 100% 12u "Only for &me ($1)"
  Pop $RadioMe
  ${NSD_CreateLabel} 12u 53u -12u 20u "Installs into your own folder (AppData\Local\Programs). No administrator rights are needed."
  Pop $0
  ${If} $AllUsers == 1
    ${NSD_Check} $RadioAll
    ${NSD_SetFocus} $RadioAll
  ${Else}
    ${NSD_Check} $RadioMe
    ${NSD_SetFocus} $RadioMe
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $RadioAll $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  Call ApplyMode
FunctionEnd

; An upgrade stays in the earlier install's folder.
Function DirectoryPre
  ${If} $Earlier != ""
    Abort
  ${EndIf}
FunctionEnd

Function DirectoryShow
  !insertmacro VZR40_STEP_TITLE "Installation Folder"
FunctionEnd

Function InstFilesShow
  !insertmacro VZR40_STEP_TITLE "Installing"
FunctionEnd

Function FinishShow
  !insertmacro VZR40_STEP_TITLE "Completed"
FunctionEnd

; A file type the program opens: a ProgID of ours, offered in the
; extension's "Open with" list, and the extension's default only when no
; other program has it.
!macro VZR40_FILE_TYPE ext class description
  WriteRegStr SHCTX "${CLASSES}\${class}" "" "${description}"
  WriteRegStr SHCTX "${CLASSES}\${class}\DefaultIcon" "" "$INSTDIR\vzr40-config.exe,0"
  WriteRegStr SHCTX "${CLASSES}\${class}\shell\open\command" "" '"$INSTDIR\vzr40-config.exe" "%1"'
  WriteRegNone SHCTX "${CLASSES}\.${ext}\OpenWithProgids" "${class}"
  ReadRegStr $0 HKCR ".${ext}" ""
  ${If} $0 == ""
  ${OrIf} $0 == "${class}"
    WriteRegStr SHCTX "${CLASSES}\.${ext}" "" "${class}"
  ${EndIf}
!macroend

; Installs one file of the program folder.
!macro VZR40_FILE dir name
  SetOutPath "$INSTDIR\${dir}"
  File "${SOURCE}/${dir}/${name}"
!macroend

; Made by a copy with administrator rights; this one only waits for it.
Function InstallForAllUsers
  DetailPrint "Installing for all users with administrator rights..."
  StrCpy $R8 "/S /AllUsers /Elevated /D=$INSTDIR"
  Call RunElevatedCopy
  ${If} $0 == "refused"
    MessageBox MB_ICONSTOP "Windows did not give the installer administrator rights, so nothing was installed. Install ${NAME} only for you instead, or ask an administrator." /SD IDOK
    Abort
  ${EndIf}
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != 0
  ${OrIf} $1 != "${VERSION}"
    MessageBox MB_ICONSTOP "The install for all users did not finish (exit code $0)." /SD IDOK
    Abort
  ${EndIf}
  DetailPrint "Installed ${NAME} ${VERSION} for all users into $INSTDIR"
FunctionEnd

Section "Install"
  ${If} $AllUsers == 1
  ${AndIf} $ElevatedCopy == 0
    ${IfNot} ${Silent}
    ${OrIf} $Elevated == 0
      Call InstallForAllUsers
      Return
    ${EndIf}
  ${EndIf}

  StrCpy $R9 $INSTDIR
  Call WaitUntilClosed
  ${If} $Earlier != ""
  ${AndIf} ${FileExists} "$Earlier\uninstall.exe"
    DetailPrint "Removing ${NAME} $EarlierVersion from $Earlier"
    ExecWait '"$Earlier\uninstall.exe" /S /Upgrade _?=$Earlier' $0
    ${If} $0 != 0
      MessageBox MB_ICONSTOP "${NAME} $EarlierVersion in $Earlier could not be removed (exit code $0)." /SD IDOK
      Abort
    ${EndIf}
    Delete "$Earlier\uninstall.exe"
  ${EndIf}

  !define VZR40_ENTRY "!insertmacro VZR40_FILE"
  !include "${FILES}"
  !undef VZR40_ENTRY
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${NAME}"
  CreateShortCut "$SMPROGRAMS\${NAME}\${NAME}.lnk" "$INSTDIR\vzr40-config.exe"
  CreateShortCut "$SMPROGRAMS\${NAME}\${DEMO_ENTRY}.lnk" "$INSTDIR\vzr40-config.exe" "--demo"

  !insertmacro VZR40_FILE_TYPE ddx "VZR40Config.DeviceFile" "VZR40 device file"
  !insertmacro VZR40_FILE_TYPE acd "VZR40Config.CardFile" "VZR40 access card file"
  ; Explorer shows the new types at once (SHCNE_ASSOCCHANGED).
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vzr40-config.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; ---- the uninstaller

Function un.onInit
  SetRegView 64
  Call un.FindRights
  ; An install for all users is the one HKLM names.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $AllUsers 1
    SetShellVarContext all
  ${Else}
    StrCpy $AllUsers 0
    SetShellVarContext current
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/Elevated" $R1
  ${If} $AllUsers == 1
  ${AndIf} $Elevated == 0
  ${AndIf} ${Errors}
    StrCpy $R8 "/Elevated _?=$INSTDIR"
    ${If} ${Silent}
      StrCpy $R8 "/S $R8"
    ${EndIf}
    Call un.RunElevatedCopy
    ${If} $0 == "refused"
      MessageBox MB_ICONSTOP "Windows did not give the uninstaller administrator rights, so nothing was removed." /SD IDOK
      SetErrorLevel 2
    ${Else}
      SetErrorLevel $0
    ${EndIf}
    Quit
  ${EndIf}
  StrCpy $R9 $INSTDIR
  Call un.WaitUntilClosed
FunctionEnd

; Removes one installed file, and its folder once that is empty.
!macro VZR40_UNFILE dir name
  Delete "$INSTDIR\${dir}\${name}"
  RMDir "$INSTDIR\${dir}"
!macroend

; Takes away our ProgID and our entries of the extension; another program's
; claim on it stays.
!macro VZR40_UNFILE_TYPE ext class
  DeleteRegValue SHCTX "${CLASSES}\.${ext}\OpenWithProgids" "${class}"
  DeleteRegKey /ifempty SHCTX "${CLASSES}\.${ext}\OpenWithProgids"
  ReadRegStr $0 SHCTX "${CLASSES}\.${ext}" ""
  ${If} $0 == "${class}"
    DeleteRegValue SHCTX "${CLASSES}\.${ext}" ""
  ${EndIf}
  DeleteRegKey /ifempty SHCTX "${CLASSES}\.${ext}"
  DeleteRegKey SHCTX "${CLASSES}\${class}"
!macroend

Section "Uninstall"
  StrCpy $R9 $INSTDIR
  Call un.WaitUntilClosed
  !define VZR40_ENTRY "!insertmacro VZR40_UNFILE"
  !include "${FILES}"
  !undef VZR40_ENTRY
  ; A Config.xml that an earlier version wrote here: the program takes its
  ; settings over into the user's folder. An upgrade leaves it for the newer
  ; version to take over.
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/Upgrade" $R1
  ${If} ${Errors}
    Delete "$INSTDIR\Config.xml"
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}\${NAME}.lnk"
  Delete "$SMPROGRAMS\${NAME}\${DEMO_ENTRY}.lnk"
  RMDir "$SMPROGRAMS\${NAME}"
  !insertmacro VZR40_UNFILE_TYPE ddx "VZR40Config.DeviceFile"
  !insertmacro VZR40_UNFILE_TYPE acd "VZR40Config.CardFile"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
