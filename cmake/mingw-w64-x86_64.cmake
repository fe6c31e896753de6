# Cross build for 64-bit Windows with Debian's MinGW-w64 compiler (posix threads).
# QC_WINDOWS_DEPS names the folder the cross-built libraries are installed into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QC_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QC_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QC_MINGW_TRIPLE}-g++-posix)
set(CMAKE_ASM_COMPILER ${QC_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER ${QC_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${QC_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${QC_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT QC_WINDOWS_DEPS AND DEFINED ENV{QC_WINDOWS_DEPS})
  set(QC_WINDOWS_DEPS "$ENV{QC_WINDOWS_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${QC_MINGW_TRIPLE} ${QC_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks at the Windows libraries only.
set(ENV{PKG_CONFIG_LIBDIR} "${QC_WINDOWS_DEPS}/lib/pkgconfig:/usr/${QC_MINGW_TRIPLE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Every program and DLL carries its own C and C++ run-time, so nothing has to be shipped beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The framework's translation units hold more sections than the default object format allows.
set(CMAKE_C_FLAGS_INIT "-Wa,-mbig-obj")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj")
