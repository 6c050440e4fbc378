; The Windows installer of Quovix, made by scripts/make_windows.sh:
;   makensis -DVERSION=1.0.0 -DSOURCE=dist/windows -DFILES=DIR -DLICENSES=FILE -DOUTFILE=dist/quovix-setup.exe quovix.nsi
; SOURCE is the game's folder; FILES holds install.nsh and uninstall.nsh,
; that folder's files one a line, so that the uninstaller removes exactly
; what was installed; LICENSES is every licence in one text, shown before
; the install. /S installs (and the uninstaller removes) without a word.
; A 64-bit installer for the 64-bit game: it runs where the game does.
Target amd64-unicode

Name "Quovix"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quovix"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
LicenseData "${LICENSES}"
LicenseText "Quovix and the libraries it brings are free software, under these licences:"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Quovix"
VIAddVersionKey "FileDescription" "Quovix installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Quovix's developers; see the licences"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quovix"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Quovix"
  SetOutPath "$INSTDIR"
  !include "${FILES}\install.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The Start menu of every user, as the install is the machine's.
  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\Quovix.lnk" "$INSTDIR\quovix.exe" "" "$INSTDIR\quovix.exe" 0 \
    SW_SHOWNORMAL "" "A two-racket, one-ball game"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quovix"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quovix's developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quovix.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the install put there: a folder the player chose that holds
; more keeps it.
Section "Uninstall"
  !include "${FILES}\uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Quovix.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
