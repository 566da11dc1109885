; The Windows installer of komba, built on Linux with makensis by scripts/package:
;   makensis -DVERSION=1.2.0 -DFILES=files.nsh -DUNFILES=unfiles.nsh -DICON=komba.ico
;            [-DWINDOW] -DOUTFILE=komba-1.2.0-setup.exe komba.nsi
; FILES and UNFILES are made by scripts/package from the staged install: the
; installer writes exactly those files and the uninstaller removes exactly them, so
; a folder the user chose that holds other files keeps them.
;
; Per user (the default, no administrator needed: %LOCALAPPDATA%\Programs\komba)
; or for every user of the machine with /AllUsers (Program Files). /S installs
; silently. The user's data folder (%APPDATA%\komba) is never touched.

; komba.exe is a 64-bit program, and a 64-bit installer runs where it does (also
; under a wine without its 32-bit half).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define PRODUCT "komba"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\komba"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\komba"
ShowInstDetails show
ShowUninstDetails show

!include "FileFunc.nsh"
!include "LogicLib.nsh"

Var AllUsers

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!macro ChooseContext
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${If} ${Errors}
    StrCpy $AllUsers 0
    SetShellVarContext current
  ${Else}
    StrCpy $AllUsers 1
    SetShellVarContext all
  ${EndIf}
!macroend

Function .onInit
  !insertmacro ChooseContext
  ${If} $AllUsers == 1
    UserInfo::GetAccountType
    Pop $R2
    ${If} $R2 != "Admin"
      MessageBox MB_ICONSTOP "Installing komba for all users needs an administrator." /SD IDOK
      SetErrorLevel 740
      Quit
    ${EndIf}
    StrCpy $INSTDIR "$PROGRAMFILES64\komba"
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro ChooseContext
FunctionEnd

Section "komba"
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The Start menu: the window when this build has it, else the command line in a
  ; console in the programs' folder.
  CreateDirectory "$SMPROGRAMS\komba"
!ifdef WINDOW
  CreateShortCut "$SMPROGRAMS\komba\komba.lnk" "$INSTDIR\bin\komba-window.exe" "" \
    "$INSTDIR\bin\komba-window.exe" 0
!else
  SetOutPath "$INSTDIR\bin"
  CreateShortCut "$SMPROGRAMS\komba\komba command line.lnk" "$SYSDIR\cmd.exe" \
    '/k "komba.exe --help"' "$INSTDIR\uninstall.exe" 0
!endif
  ; Add/Remove Programs, in the hive of the chosen context; the uninstaller is
  ; told the context it was installed in.
  ${If} $AllUsers == 1
    StrCpy $R3 "/AllUsers"
  ${Else}
    StrCpy $R3 "/CurrentUser"
  ${EndIf}
  CreateShortCut "$SMPROGRAMS\komba\Uninstall komba.lnk" "$INSTDIR\uninstall.exe" "$R3"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "komba"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The komba developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" $R3'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" $R3 /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $R4 $R5 $R6
  IntFmt $R4 "0x%08X" $R4
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $R4
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\komba\komba.lnk"
  Delete "$SMPROGRAMS\komba\komba command line.lnk"
  Delete "$SMPROGRAMS\komba\Uninstall komba.lnk"
  RMDir "$SMPROGRAMS\komba"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The per-user programs folder is made by the first program installed there;
  ; left empty, it goes too (RMDir keeps a folder that holds anything).
  ${If} $AllUsers == 0
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
