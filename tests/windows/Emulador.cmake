# The Windows programs of the build run under wine (tests/windows/wine.sh.in), with the DLLs of Qt
# for Windows and of mingw's runtime found through WINEPATH, in a wine prefix of the build's own
# unless WINEPREFIX names another. Set before the tests' targets, which take it as their emulator.
if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
    return()
endif()

# Z: is the root of the Linux file system in every wine prefix.
function(orlaveta_ruta_de_wine salida carpeta)
    string(REPLACE "/" "\\" carpeta "${carpeta}")
    set(${salida} "Z:${carpeta}" PARENT_SCOPE)
endfunction()

set(rutas)
foreach(carpeta IN LISTS ORLAVETA_CARPETAS_DE_DLLS)
    orlaveta_ruta_de_wine(ruta ${carpeta})
    list(APPEND rutas ${ruta})
endforeach()
list(JOIN rutas ";" ORLAVETA_WINEPATH)
set(ORLAVETA_WINEPREFIX ${PROJECT_BINARY_DIR}/wine)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine.sh.in ${PROJECT_BINARY_DIR}/tests/windows/wine @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/tests/windows/wine)
