# The Windows program as users get it: orlaveta.exe beside exactly the DLLs it loads (found from the
# imports of the program and of the Qt plugins it loads at run time, recursively), those plugins,
# Qt's Spanish translations and a qt.conf that points Qt at them. CPack makes of it the portable
# zip, orlaveta-<version>-win64.zip, and the installer, orlaveta-<version>-win64.exe (NSIS).

# The plugins Qt loads: the Windows platform, and the Windows style with the themed look of the
# common controls 6 that the manifest asks for ("windowsvista", which Qt prefers when it is there).
set(ORLAVETA_PLUGINS_DE_QT Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin)
# Qt's own texts (the message box's buttons, the fields' context menus), from Qt's translations.
find_file(ORLAVETA_QTBASE_ES qtbase_es.qm PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS} NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# Where the DLLs come from: Qt for Windows, and mingw's C++ and thread runtimes (also the path the
# tests run with under wine, tests/windows/Emulador.cmake).
get_target_property(qtcore Qt6::Core IMPORTED_LOCATION_RELEASE)
cmake_path(GET qtcore PARENT_PATH ORLAVETA_CARPETAS_DE_DLLS)
foreach(dll IN ITEMS libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE ruta OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${ruta}" OR NOT EXISTS "${ruta}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${dll}")
    endif()
    cmake_path(GET ruta PARENT_PATH carpeta)
    cmake_path(NORMAL_PATH carpeta)
    list(APPEND ORLAVETA_CARPETAS_DE_DLLS ${carpeta})
endforeach()
find_program(ORLAVETA_OBJDUMP NAMES ${CMAKE_OBJDUMP} x86_64-w64-mingw32-objdump REQUIRED)

set(destino ${CMAKE_INSTALL_BINDIR})
install(CODE "
    cmake_policy(VERSION 3.25)
    set(ORLAVETA_PROGRAMA \"$<TARGET_FILE:orlaveta>\")
    set(ORLAVETA_PLATAFORMA \"$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>\")
    set(ORLAVETA_ESTILO \"$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>\")
    set(ORLAVETA_CARPETAS \"${ORLAVETA_CARPETAS_DE_DLLS}\")
    set(ORLAVETA_OBJDUMP \"${ORLAVETA_OBJDUMP}\")
    set(ORLAVETA_DESTINO \"${destino}\")
    set(ORLAVETA_STRIP \"${CMAKE_STRIP}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/WindowsDLLs.cmake\")")
install(FILES ${ORLAVETA_QTBASE_ES} DESTINATION ${destino}/translations)
# Without it Qt would look for its plugins and translations beside its own installation.
file(WRITE ${PROJECT_BINARY_DIR}/windows/qt.conf "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")
install(FILES ${PROJECT_BINARY_DIR}/windows/qt.conf DESTINATION ${destino})

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME orlaveta)
# All four numbers: CPack's default keeps only major.minor.patch.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tolvaque")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Orlaveta")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME orlaveta-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)

# Under Program Files, a Start-menu shortcut "Orlaveta", the entry of Add/Remove Programs (version
# and publisher) and an uninstaller. A 64-bit installer: it sees the 64-bit Program Files and
# registry, as the program does.
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Orlaveta")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Orlaveta")
set(CPACK_NSIS_PACKAGE_NAME "Orlaveta")
set(CPACK_NSIS_DISPLAY_NAME "Orlaveta")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_PACKAGE_EXECUTABLES orlaveta "Orlaveta")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ${destino})
if(destino STREQUAL ".")
    set(CPACK_NSIS_INSTALLED_ICON_NAME orlaveta.exe)
else()
    set(CPACK_NSIS_INSTALLED_ICON_NAME ${destino}\\orlaveta.exe)
endif()
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/windows/orlaveta.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/windows/orlaveta.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# CPack's uninstaller removes the program's own key below the publisher's, and leaves the
# publisher's key behind, empty: both go here (CPack's own removal comes later, and finds nothing).
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "DeleteRegKey SHCTX Software\\\\${CPACK_PACKAGE_VENDOR}\\\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}
  DeleteRegKey /ifempty SHCTX Software\\\\${CPACK_PACKAGE_VENDOR}")

include(CPack)
