# Run by `cmake --install` (cmake/Windows.cmake): copies the Qt plugins into their folders, and the
# DLLs that the program and the plugins import, and those they import in turn, from the folders
# given, as objdump -p lists the imports.
# Imports found in none of the folders are Windows' own and stay out. The names are compared
# without case, as Windows does (file(GET_RUNTIME_DEPENDENCIES) lowercases them, and then finds no
# Qt6Core.dll on a Linux file system).

# Every DLL of the folders, by lowercase name; the first folder that has one wins, as in a search path.
foreach(carpeta IN LISTS ORLAVETA_CARPETAS)
    file(GLOB dlls LIST_DIRECTORIES false "${carpeta}/*.dll")
    foreach(dll IN LISTS dlls)
        cmake_path(GET dll FILENAME nombre)
        string(TOLOWER "${nombre}" clave)
        if(NOT DEFINED "dll_${clave}")
            set("dll_${clave}" "${dll}")
        endif()
    endforeach()
endforeach()

set(pendientes ${ORLAVETA_PROGRAMA} ${ORLAVETA_PLATAFORMA} ${ORLAVETA_ESTILO})
set(vistas)
set(copiar)
while(pendientes)
    list(POP_FRONT pendientes archivo)
    execute_process(COMMAND ${ORLAVETA_OBJDUMP} -p ${archivo}
        OUTPUT_VARIABLE volcado COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" importadas "${volcado}")
    foreach(linea IN LISTS importadas)
        string(REGEX REPLACE "^DLL Name: " "" nombre "${linea}")
        string(STRIP "${nombre}" nombre)
        string(TOLOWER "${nombre}" clave)
        if(clave IN_LIST vistas)
            continue()
        endif()
        list(APPEND vistas ${clave})
        if(DEFINED "dll_${clave}")
            list(APPEND copiar "${dll_${clave}}")
            list(APPEND pendientes "${dll_${clave}}")
        endif()
    endforeach()
endwhile()

function(copiar dll carpeta)
    file(INSTALL ${dll} DESTINATION ${carpeta})
    if(CMAKE_INSTALL_DO_STRIP)
        cmake_path(GET dll FILENAME nombre)
        execute_process(COMMAND ${ORLAVETA_STRIP} ${carpeta}/${nombre} COMMAND_ERROR_IS_FATAL ANY)
    endif()
endfunction()

set(destino ${CMAKE_INSTALL_PREFIX}/${ORLAVETA_DESTINO})
list(SORT copiar)
foreach(dll IN LISTS copiar)
    copiar(${dll} ${destino})
endforeach()
copiar(${ORLAVETA_PLATAFORMA} ${destino}/platforms)
copiar(${ORLAVETA_ESTILO} ${destino}/styles)
