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

# The window program is a Windows program: started from the Start menu or a
# file, it opens no console window, and closing a console cannot end it in
# the middle of a download. vzr40ctl stays a console program.
set_target_properties(vzr40-config PROPERTIES WIN32_EXECUTABLE ON)

# The icon Windows shows for the program files, the Start-menu entries and in
# Apps: the Linux build's pictures in one .ico.
set(VZR40_ICON "" CACHE FILEPATH "vzr40-config.ico")

# Version information (Explorer's Properties), the application manifest (run
# with the user's own rights, made for Windows 10 and 11, paths beyond 260
# characters; the DPI is Qt's to set) and the icon of a program.
enable_language(RC)
set(VZR40_PUBLISHER "VZR40 configuration tool maintainers")
function(vzr40_windows_resources target description)
  set(VZR40_RC_NAME ${target})
  set(VZR40_RC_DESCRIPTION "${description}")
  set(VZR40_RC_PUBLISHER "${VZR40_PUBLISHER}")
  set(VZR40_RC_COPYRIGHT "Copyright 2026 the authors of the VZR40 configuration tool")
  # Windows wants four numbers: 0.1 is 0.1.0.0.
  string(REPLACE "." ";" version4 "${PROJECT_VERSION}")
  list(LENGTH version4 count)
  while(count LESS 4)
    list(APPEND version4 0)
    math(EXPR count "${count} + 1")
  endwhile()
  list(JOIN version4 "." VZR40_RC_VERSION4)
  list(JOIN version4 "," VZR40_RC_VERSION_COMMAS)
  set(VZR40_RC_MANIFEST "${CMAKE_BINARY_DIR}/${target}.manifest")
  set(depends "${VZR40_RC_MANIFEST}")
  set(VZR40_RC_ICON "")
  if(EXISTS "${VZR40_ICON}")
    set(VZR40_RC_ICON "1 ICON \"${VZR40_ICON}\"")
    list(APPEND depends "${VZR40_ICON}")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/dist/windows/program.manifest.in" "${VZR40_RC_MANIFEST}" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/dist/windows/program.rc.in" "${CMAKE_BINARY_DIR}/${target}.rc" @ONLY)
  set_source_files_properties("${CMAKE_BINARY_DIR}/${target}.rc" PROPERTIES OBJECT_DEPENDS "${depends}")
  target_sources(${target} PRIVATE "${CMAKE_BINARY_DIR}/${target}.rc")
endfunction()
vzr40_windows_resources(vzr40-config "VZR40 Config")
vzr40_windows_resources(vzr40ctl "VZR40 Config command-line tool")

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
if(VZR40_TESTS)
  # The test suites draw offscreen, as on Linux.
  vzr40_qt_file(offscreen Qt6::QOffscreenIntegrationPlugin)
  file(COPY "${offscreen}" DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/platforms")
endif()
file(COPY "${VZR40_QT_STYLE}" DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/styles")

# The simulator serves "--demo" and the Start-menu entry that tries the
# program without a door station.
install(TARGETS vzr40-config vzr40ctl vzr40-sim RUNTIME DESTINATION .)
install(FILES ${VZR40_LANG_FILES} "${VZR40_MANUAL_PDF}" ${VZR40_QT_DLLS} ${VZR40_MINGW_RUNTIME}
  DESTINATION .)
install(FILES "${VZR40_QT_PLATFORM}" DESTINATION platforms)
install(FILES "${VZR40_QT_STYLE}" DESTINATION styles)
