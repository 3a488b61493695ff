; The Windows installer: kestrival-<version>-win64-setup.exe, for the player
; alone (no administrator rights), into %LOCALAPPDATA%\Programs\Kestrival
; unless another folder is chosen, with a Start-menu shortcut and an entry in
; the installed apps, and an uninstaller that removes only what it put there.
;
; Built by packaging/windows/make-setup, which defines:
;   VERSION   the game's version, x.y.z
;   OUTFILE   the installer to write
;   COPYRIGHT the copyright line of the game's licence
;   ICON      the game's .ico
;   WIZARD    the picture of the welcome and last pages (a 164 x 314 BMP)
;   LISTS     a folder with install.nsh (SetOutPath and File lines for every
;             file of the payload, sorted) and uninstall.nsh (a Delete line
;             for each of them, then an RMDir line for each folder, deepest
;             first)
; and runs makensis from the payload's folder, so the File lines are relative.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
; No file dates in the installer: two builds of the same files give the same
; bytes, whenever and wherever they are made.
SetDateSave off
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrival"

Name "Kestrival"
Caption "Kestrival ${VERSION} Setup"
UninstallCaption "Kestrival ${VERSION} Uninstall"
BrandingText "Kestrival ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kestrival"
; Installing again goes where the game is already.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Kestrival"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Kestrival ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "The Kestrival developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"

!include "MUI2.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_ABORTWARNING

; Each page names itself in the window's title, as the classic wizards did:
; "Kestrival 1.0.0 Setup: Licence".
!macro PageTitle FUNCTION TEXT
  Function ${FUNCTION}
    SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:Kestrival ${VERSION} Setup: ${TEXT}"
  FunctionEnd
  !define MUI_PAGE_CUSTOMFUNCTION_SHOW ${FUNCTION}
!macroend

!define MUI_WELCOMEPAGE_TITLE "Kestrival ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This installs Kestrival, a small arcade game: steer your figure with W, A, S and D, dodge the opponents that cross the field, and pick up hearts to win back lost health.$\r$\n$\r$\nIt installs for you alone and asks for no administrator rights.$\r$\n$\r$\nClick Next to continue."
!insertmacro PageTitle ShowWelcome "Welcome"
!insertmacro MUI_PAGE_WELCOME
!insertmacro PageTitle ShowLicence "Licence"
!insertmacro MUI_PAGE_LICENSE "licenses\kestrival\LICENSE"
!insertmacro PageTitle ShowFolder "Folder"
!insertmacro MUI_PAGE_DIRECTORY
; The list of what was installed stays until the player goes on.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!insertmacro PageTitle ShowProgress "Installing"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\kestrival.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Kestrival now"
!insertmacro PageTitle ShowFinish "Done"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; A silent install goes into the folder /D= names or nowhere. The installer
; reads /D= only unquoted, after a space, to the end of the line, and a
; shell quotes a folder whose name holds spaces; where the folder's drive
; does not exist it has fallen back to its default folder before this runs.
; Either would install elsewhere with status 0: it ends at once with status
; 2 instead. The line is read as Windows gave it, since the installer cuts
; an unquoted /D= off its own copy ($CMDLINE).
Function .onInit
  IfSilent 0 done
  System::Call 'kernel32::GetCommandLineW() w .r4'
  StrLen $1 $4
  StrCpy $0 0
find:
  IntCmp $0 $1 done 0 done
  StrCpy $2 $4 3 $0
  StrCmp $2 "/D=" found
  IntOp $0 $0 + 1
  Goto find
found:
  IntOp $2 $0 - 1
  StrCpy $2 $4 1 $2
  StrCmp $2 " " 0 refuse
  IntOp $0 $0 + 3
  StrCpy $2 $4 "" $0
  ; The installer drops a closing backslash.
  StrCpy $3 $2 1 -1
  StrCmp $3 "\" 0 +2
    StrCpy $2 $2 -1
  StrCmp $2 $INSTDIR done refuse
refuse:
  SetErrorLevel 2
  Quit
done:
FunctionEnd

; An earlier copy's own uninstaller knows its files: it runs in place and
; waits (_?=), removing them, its shortcut and its entry, and leaving what
; the player added. Then no file of an older version stays behind, and the
; apps list and the Start menu keep one line each.
!macro RemoveCopyIn DIR
  IfFileExists "${DIR}\uninstall.exe" 0 +4
    DetailPrint "Removing the copy in ${DIR}"
    ExecWait '"${DIR}\uninstall.exe" /S _?=${DIR}'
    Delete "${DIR}\uninstall.exe"
!macroend

Function RemoveEarlierCopies
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $0 "" chosen
  StrCmp $0 $INSTDIR chosen
  !insertmacro RemoveCopyIn "$0"
  RMDir "$0"
chosen:
  !insertmacro RemoveCopyIn "$INSTDIR"
FunctionEnd

Section "Kestrival"
  SetShellVarContext current
  Call RemoveEarlierCopies

  !include "${LISTS}\install.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut starts in the install folder (CreateShortcut takes the
  ; output folder as its "Start in").
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\Kestrival.lnk" "$INSTDIR\kestrival.exe" "" "$INSTDIR\kestrival.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kestrival"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Kestrival developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrival.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ; In KiB, as makensis counted the files.
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes the installer's files one by one and each folder only once it is
; empty, so whatever the player put into the folder stays, with the folders
; that hold it.
Section "Uninstall"
  SetShellVarContext current
  !include "${LISTS}\uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Kestrival.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
