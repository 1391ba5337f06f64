; The Windows installer: puts the program folder into Program Files, adds a
; Start-menu entry and an entry in Apps (Add/Remove Programs), and opens
; device files (.ddx) and access-card files (.acd) with the program on a
; double click. Uninstalling removes exactly what was installed: Config.xml
; and card backups that the program wrote stay.
;
;   makensis -DVERSION=0.1 -DSOURCE=<program folder> -DFILES=<files.nsh> \
;            -DSIZE_KB=<size> -DOUTFILE=<setup.exe> [-DICON=<.ico>] installer.nsi
;
; FILES lists the program folder's files, one ${VZR40_ENTRY} "<folder>" "<name>"
; each, <folder> "." for the top (scripts/windows/build.sh writes it).

; A 64-bit installer for a 64-bit program (and Wine without 32-bit support).
Target amd64-unicode
!include MUI2.nsh
!include x64.nsh
!include LogicLib.nsh

!define NAME "VZR40 Config"
!define PUBLISHER "VZR40 configuration tool maintainers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vzr40-config"
!define CLASSES "Software\Classes"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
RequestExecutionLevel admin
!ifndef COMPRESSOR
  !define COMPRESSOR "/SOLID lzma"
!endif
SetCompressor ${COMPRESSOR}
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${NAME} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ABORTWARNING
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_FINISHPAGE_RUN "$INSTDIR\vzr40-config.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${NAME} needs 64-bit Windows."
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; A file type opened by the program: the extension names a class of ours,
; which the program opens with the file.
!macro VZR40_FILE_TYPE ext class description
  WriteRegStr HKLM "${CLASSES}\.${ext}" "" "${class}"
  WriteRegStr HKLM "${CLASSES}\${class}" "" "${description}"
  WriteRegStr HKLM "${CLASSES}\${class}\DefaultIcon" "" "$INSTDIR\vzr40-config.exe,0"
  WriteRegStr HKLM "${CLASSES}\${class}\shell\open\command" "" '"$INSTDIR\vzr40-config.exe" "%1"'
!macroend

; The extension is left alone when another program has taken it since.
!macro VZR40_UNFILE_TYPE ext class
  ReadRegStr $0 HKLM "${CLASSES}\.${ext}" ""
  ${If} $0 == "${class}"
    DeleteRegKey HKLM "${CLASSES}\.${ext}"
  ${EndIf}
  DeleteRegKey HKLM "${CLASSES}\${class}"
!macroend

; Installs one file of the program folder.
!macro VZR40_FILE dir name
  SetOutPath "$INSTDIR\${dir}"
  File "${SOURCE}/${dir}/${name}"
!macroend

Section "Install"
  !define VZR40_ENTRY "!insertmacro VZR40_FILE"
  !include "${FILES}"
  !undef VZR40_ENTRY
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\vzr40-config.exe"

  !insertmacro VZR40_FILE_TYPE ddx "VZR40Config.DeviceFile" "VZR40 device file"
  !insertmacro VZR40_FILE_TYPE acd "VZR40Config.CardFile" "VZR40 access card file"
  ; Explorer shows the new types at once (SHCNE_ASSOCCHANGED).
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vzr40-config.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Removes one installed file, and its folder once that is empty.
!macro VZR40_UNFILE dir name
  Delete "$INSTDIR\${dir}\${name}"
  RMDir "$INSTDIR\${dir}"
!macroend

Section "Uninstall"
  !define VZR40_ENTRY "!insertmacro VZR40_UNFILE"
  !include "${FILES}"
  !undef VZR40_ENTRY
  Delete "$INSTDIR\uninstall.exe"
  ; Not /r: what the program wrote there (Config.xml) stays, and so does
  ; the folder holding it.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  !insertmacro VZR40_UNFILE_TYPE ddx "VZR40Config.DeviceFile"
  !insertmacro VZR40_UNFILE_TYPE acd "VZR40Config.CardFile"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
