# Fails when a Windows executable imports a DLL that Windows does not ship: the programs
# go out as single files, so a libstdc++, libgcc, winpthread or library DLL creeping into
# the imports (a lost -static, a shared library found first) would break them on a
# player's machine while every test here still passes.
#   cmake -DOBJDUMP=<objdump> -DEXE=<file.exe> -P system_dlls_only.cmake
cmake_minimum_required(VERSION 3.24)
set(system_dlls
  advapi32 bcrypt comctl32 comdlg32 crypt32 dwmapi gdi32 gdiplus imm32 iphlpapi kernel32 msimg32 msvcrt
  mswsock ntdll ole32 oleaut32 secur32 shell32 shlwapi user32 userenv uxtheme version winhttp wininet winmm ws2_32)

execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${EXE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "${EXE}: no imported DLLs found (not a Windows executable?)")
endif()
set(foreign "")
foreach(line IN LISTS imports)
  string(REGEX REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  if(NOT name IN_LIST system_dlls)
    list(APPEND foreign "${dll}")
  endif()
  message(STATUS "${dll}")
endforeach()
if(foreign)
  message(FATAL_ERROR "${EXE} needs DLLs that Windows does not ship: ${foreign}")
endif()
