# The Windows program folder: vzr40-config.exe and vzr40ctl.exe with every
# file they read from their own folder (language files, the user manual) and
# every DLL they load, so that the folder runs on its own. cmake --install
# makes it; the zip and the installer hold exactly that folder.
#
# The build's bin/ gets the same DLLs (and Qt Test's), so that the programs
# and the test suites run from there too.

set(VZR40_MANUAL_PDF "" CACHE FILEPATH "KZConfig_VZR40.pdf, typeset by a Linux build")
if(NOT EXISTS "${VZR40_MANUAL_PDF}")
  message(FATAL_ERROR "The Windows build takes the user manual from a Linux build: "
    "-DVZR40_MANUAL_PDF=<Linux build>/bin/KZConfig_VZR40.pdf (scripts/windows/build.sh does this)")
endif()
configure_file("${VZR40_MANUAL_PDF}" "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/KZConfig_VZR40.pdf" COPYONLY)

find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Widgets PrintSupport Test)

# The icon Windows shows for the program file, its Start-menu entry and in
# Apps: the Linux build's pictures in one .ico.
set(VZR40_ICON "" CACHE FILEPATH "vzr40-config.ico")
if(EXISTS "${VZR40_ICON}")
  enable_language(RC)
  file(WRITE "${CMAKE_BINARY_DIR}/vzr40-config.rc" "1 ICON \"${VZR40_ICON}\"\n")
  target_sources(vzr40-config PRIVATE "${CMAKE_BINARY_DIR}/vzr40-config.rc")
endif()

# The mingw-w64 runtime of the compiler that built the programs.
set(VZR40_MINGW_RUNTIME)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  list(APPEND VZR40_MINGW_RUNTIME "${path}")
endforeach()

# Where an imported Qt target's file lies (release build of the Qt copy).
function(vzr40_qt_file out target)
  get_target_property(path ${target} IMPORTED_LOCATION_RELEASE)
  if(NOT path)
    get_target_property(path ${target} IMPORTED_LOCATION)
  endif()
  if(NOT path OR NOT EXISTS "${path}")
    message(FATAL_ERROR "no file for ${target}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

set(VZR40_QT_DLLS)
foreach(module Core Gui Widgets PrintSupport)
  vzr40_qt_file(dll Qt6::${module})
  list(APPEND VZR40_QT_DLLS "${dll}")
endforeach()
vzr40_qt_file(VZR40_QT_TEST_DLL Qt6::Test)
vzr40_qt_file(VZR40_QT_PLATFORM Qt6::QWindowsIntegrationPlugin)
vzr40_qt_file(VZR40_QT_STYLE Qt6::QWindowsVistaStylePlugin)

file(COPY ${VZR40_QT_DLLS} ${VZR40_QT_TEST_DLL} ${VZR40_MINGW_RUNTIME}
  DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
file(COPY "${VZR40_QT_PLATFORM}" DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/platforms")
file(COPY "${VZR40_QT_STYLE}" DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/styles")
if(VZR40_TESTS)
  # The test suites draw offscreen, as on Linux.
  vzr40_qt_file(offscreen Qt6::QOffscreenIntegrationPlugin)
  file(COPY "${offscreen}" DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/platforms")
endif()

# The simulator serves "--demo" and the Start-menu entry that tries the
# program without a door station.
install(TARGETS vzr40-config vzr40ctl vzr40-sim RUNTIME DESTINATION .)
install(FILES ${VZR40_LANG_FILES} "${VZR40_MANUAL_PDF}" ${VZR40_QT_DLLS} ${VZR40_MINGW_RUNTIME}
  DESTINATION .)
install(FILES "${VZR40_QT_PLATFORM}" DESTINATION platforms)
install(FILES "${VZR40_QT_STYLE}" DESTINATION styles)
